// The transport symbols: their shapes, their engraving and the gradient they are cut into.
#include "res/pictures/pictures.h"
#include "symbol_shapes.h"

#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Shapes lists what the picture must hold from left to right, the order in which ShapesOf returns
// them.
struct SymbolCase {
    int Id;
    const char* Name;
    std::vector<ShapeKind> Shapes;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<SymbolCase>& Symbols() {
    using enum ShapeKind;
    static const std::vector<SymbolCase> cases = {
        {PictureId::SymbolNext, "Next", {RightTriangle, RightTriangle, Bar}},
        {PictureId::SymbolPause, "Pause", {Bar, Bar}},
        {PictureId::SymbolPlay, "Play", {RightTriangle}},
        {PictureId::SymbolPrevious, "Previous", {Bar, LeftTriangle, LeftTriangle}},
        {PictureId::SymbolStop, "Stop", {Square}},
    };
    return cases;
}

} // namespace

TEST(SymbolPictures, EachSymbolHoldsItsShapesFromLeftToRightAndIsCentred) {
    for (const SymbolCase& c : Symbols()) {
        SCOPED_TRACE(c.Name);
        const QImage symbol = LoadPicture(c.Id);
        ASSERT_EQ(symbol.size(), QSize(18, 12));
        const std::vector<SymbolShape> shapes = ShapesOf(symbol);
        // Fatal, because the loop indexes both lists together and front and back need at least one
        // shape.
        ASSERT_EQ(shapes.size(), c.Shapes.size());
        for (std::size_t i = 0; i < shapes.size(); ++i)
            EXPECT_EQ(shapes[i].Kind, c.Shapes[i]) << "shape " << i;
        const int leftMargin = shapes.front().Left;
        // Column 17 is the last. An odd number of free columns cannot be halved, so a difference
        // of one is allowed: nine free columns split as 4 and 5.
        const int rightMargin = 17 - shapes.back().Right;
        EXPECT_LE(std::abs(leftMargin - rightMargin), 1);
        // A clear first column is also what lets the background test take column 0 as the sample
        // for each row.
        EXPECT_GE(leftMargin, 1);
    }
}

TEST(SymbolPictures, EdgesFacingUpOrLeftAreDarkAndEdgesFacingDownOrRightWhite) {
    for (const SymbolCase& c : Symbols()) {
        SCOPED_TRACE(c.Name);
        const QImage symbol = LoadPicture(c.Id);
        // Pixels enclosed by an outline are not outside, so an edge that borders only a symbol's
        // interior does not count as facing that way.
        const auto outside = Outside(symbol);
        // Beyond the picture counts as outside. The range tests must come first, as they keep the
        // lookup within the grid.
        const auto out = [&](int x, int y) {
            return x < 0 || y < 0 || x >= 18 || y >= 12 || outside[y][x];
        };
        int dark = 0;
        int white = 0;
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 18; ++x) {
                if (!IsEngraved(symbol, x, y))
                    continue;
                const bool facesUpOrLeft = out(x, y - 1) || out(x - 1, y);
                const bool facesDownOrRight = out(x, y + 1) || out(x + 1, y);
                // Only the outline is cut: every engraved pixel lies on an edge.
                EXPECT_TRUE(facesUpOrLeft || facesDownOrRight) << x << "," << y;
                const int grey = qGray(symbol.pixel(x, y));
                // Up or left wins where a pixel faces both ways: the top right corner of a square
                // faces up and right, and must be dark.
                if (facesUpOrLeft) {
                    EXPECT_EQ(grey, 0x52) << x << "," << y;
                    ++dark;
                } else {
                    EXPECT_EQ(grey, 0xFF) << x << "," << y;
                    ++white;
                }
            }
        }
        // A picture with no engraved pixels would skip every check above, so both kinds must have
        // been seen.
        EXPECT_GT(dark, 0);
        EXPECT_GT(white, 0);
    }
}

TEST(SymbolPictures, TheBackgroundIsAFaceGradientDarkeningDownwards) {
    for (const SymbolCase& c : Symbols()) {
        SCOPED_TRACE(c.Name);
        const QImage symbol = LoadPicture(c.Id);
        const auto outside = Outside(symbol);
        for (int y = 0; y < 12; ++y) {
            const QRgb row = symbol.pixel(0, y);
            for (int x = 0; x < 18; ++x) {
                // Only the surround is compared; the engraving and whatever it encloses are passed
                // over.
                if (outside[y][x]) {
                    ASSERT_EQ(symbol.pixel(x, y), row) << x << "," << y;
                }
            }
            if (y > 0) {
                EXPECT_LE(qGray(row), qGray(symbol.pixel(0, y - 1))) << y;
            }
        }
        // Neighbouring rows may share a grey, so a flat background would pass the row checks. This
        // one demands a real drop from top to bottom.
        EXPECT_LT(qGray(symbol.pixel(0, 11)), qGray(symbol.pixel(0, 0)));
        // All five share one background, so any of them sits in the face alike.
        const QImage play = LoadPicture(PictureId::SymbolPlay);
        for (int y = 0; y < 12; ++y)
            EXPECT_EQ(symbol.pixel(0, y), play.pixel(0, y)) << y;
    }
}
