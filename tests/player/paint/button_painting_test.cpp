// The button image: which face, how it covers the button, and where the symbol goes.
#include "player/paint/button_painting.h"
#include "player/paint/paint_fonts.h"
#include "rendering.h"
#include "res/pictures/pictures.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Paints one button on a canvas of a known colour and checks its pixels against the loaded
// pictures. Render passes a face set, a symbol and a caption to PaintButton; FaceAt then computes
// which face pixel should show at each place, and Holds looks for an unscaled copy of a picture.
// Since unpainted pixels keep the colour Untouched, the tests can also tell where the painting
// ends. Symbol id 0 is used for a button without a symbol.
class ButtonPainting : public testing::Test {
protected:
    static void SetUpTestSuite() { InstallFontSubstitutions(); }

    // One button of `size` painted at the top left of a canvas one pixel larger each way.
    QImage Render(QSize size, unsigned state, int glyphId, const QString& caption = {},
                  QPoint at = {}) const {
        // The spare row and column lie beyond the button's right and bottom edges, so paint that
        // runs over them shows up.
        QImage image = Canvas(size + QSize(1, 1) + QSize(at.x(), at.y()));
        QPainter dc(&image);
        PaintButton(dc, QRect(at, size), state, Faces, LoadPicture(glyphId), caption);
        return image;
    }

    const ButtonFaces Faces = LoadButtonFaces();
};

// The face pixel that a stretched face shows at a button pixel: the one under its middle.
QRgb FaceAt(const QImage& face, int x, int y, QSize painted) {
    // Twice the pixel's middle, 2x + 1, keeps the sum in integers. For a face 64 wide painted on
    // 59 columns, column 0 shows 64 / 118 = 0, column 29 shows 3776 / 118 = 32 and column 58 shows
    // 7488 / 118 = 63, so both edges of the face survive.
    return face.pixel((2 * x + 1) * face.width() / (2 * painted.width()),
                      (2 * y + 1) * face.height() / (2 * painted.height()));
}

} // namespace

TEST_F(ButtonPainting, TheFaceFollowsDisabledFirstThenPressed) {
    struct Case {
        unsigned State;
        const QImage* Face;
    };
    const Case cases[] = {
        {0, &Faces.Normal},
        {ItemState::Focus, &Faces.Normal},
        {ItemState::Selected, &Faces.Pressed},
        {ItemState::Selected | ItemState::Focus, &Faces.Pressed},
        {ItemState::Disabled, &Faces.Disabled},
        {ItemState::Disabled | ItemState::Selected, &Faces.Disabled},
    };
    for (const Case& c : cases)
        EXPECT_EQ(&ChooseFace(Faces, c.State), c.Face) << c.State;
}

TEST_F(ButtonPainting, TheDisabledFaceIsACopyOfTheNormalOne) {
    ASSERT_FALSE(Faces.Normal.isNull());
    EXPECT_EQ(Faces.Disabled, Faces.Normal);
    EXPECT_NE(Faces.Pressed, Faces.Normal);
    EXPECT_EQ(Faces.Pressed.size(), Faces.Normal.size());
}

TEST_F(ButtonPainting, ADisabledButtonLooksExactlyLikeANormalOne) {
    const QSize size(60, 21);
    // Id 0 takes the path that draws the caption, the other two the path that draws a symbol.
    for (int glyph : {0, PictureId::SymbolPlay, PictureId::SymbolStop}) {
        const QImage normal = Render(size, 0, glyph, QStringLiteral("PlayList"));
        EXPECT_EQ(Render(size, ItemState::Disabled, glyph, QStringLiteral("PlayList")), normal)
            << glyph;
        EXPECT_EQ(Render(size, ItemState::Disabled | ItemState::Selected, glyph,
                         QStringLiteral("PlayList")),
                  normal)
            << glyph;
        EXPECT_EQ(Render(size, ItemState::Focus, glyph, QStringLiteral("PlayList")), normal)
            << glyph;
    }
}

TEST_F(ButtonPainting, TheFaceIsStretchedToOneColumnLessThanTheButton) {
    const QSize sizes[] = {{60, 21}, {48, 21}, {84, 21}, {65, 24}, {59, 22}, {30, 10}, {130, 40}};
    for (QSize size : sizes) {
        for (unsigned state : {0u, ItemState::Selected}) {
            SCOPED_TRACE(testing::Message()
                         << size.width() << "x" << size.height() << " " << state);
            const QImage& face = state ? Faces.Pressed : Faces.Normal;
            const QImage image = Render(size, state, 0);
            // A button 60 wide gets a face 59 wide, columns 0 to 58.
            const QSize painted(size.width() - 1, size.height());
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < painted.width(); ++x)
                    ASSERT_EQ(image.pixel(x, y), FaceAt(face, x, y, painted)) << x << "," << y;
                // The rightmost column is not painted.
                ASSERT_EQ(image.pixelColor(size.width() - 1, y), Untouched) << y;
            }
            // The row just below the button, including the canvas's spare column, must be
            // untouched too.
            EXPECT_EQ(CountOther(image, Untouched, QRect(0, size.height(), size.width() + 1, 1)),
                      0);
        }
    }
}

TEST_F(ButtonPainting, AtItsOwnSizeTheFaceIsCopiedUnchanged) {
    // The button is 65 wide because its last column stays bare: the face gets 64 x 24, its own
    // size, and no pixel is dropped or doubled.
    const QImage image = Render(QSize(65, 24), 0, 0);
    EXPECT_TRUE(Holds(image, QPoint(0, 0), Faces.Normal));
}

TEST_F(ButtonPainting, ThePlayerButtonShowsTheFaceEdges) {
    const QImage image = Render(QSize(60, 21), 0, 0);
    // Row 20 is left out since the bottom edge runs the full width, corners included. The two top
    // corners belong to the side edges, which is why the top row is checked from column 1 to 57
    // only.
    for (int y = 0; y < 20; ++y) {
        EXPECT_EQ(qGray(image.pixel(0, y)), 0xEF) << y;
        EXPECT_EQ(qGray(image.pixel(58, y)), 0x52) << y;
    }
    for (int x = 0; x < 59; ++x)
        EXPECT_EQ(qGray(image.pixel(x, 20)), 0x7F) << x;
    for (int x = 1; x < 58; ++x)
        EXPECT_EQ(qGray(image.pixel(x, 0)), 0xFF) << x;
}

TEST_F(ButtonPainting, TheSymbolIsCopiedUnscaledAtTheIntegerHalves) {
    struct Case {
        QSize Size;
        QPoint Glyph;
    };
    const Case cases[] = {
        {{60, 21}, {21, 4}}, // the player's Prev, Pause, Stop and Next
        {{84, 21}, {33, 4}}, // its Play
        {{59, 21}, {20, 4}}, {{61, 21}, {21, 4}}, {{60, 22}, {21, 5}},
        {{60, 23}, {21, 5}}, {{19, 13}, {0, 0}},
    };
    // The symbols are 18 x 12 and sit at half the button less half the symbol. 60 x 21 gives 30 -
    // 9 = 21 and 10 - 6 = 4; 61 x 23 would give 21 and 5, the odd pixel being lost in the halving.
    for (const Case& c : cases) {
        for (int id : {PictureId::SymbolNext, PictureId::SymbolPlay, PictureId::SymbolPrevious}) {
            SCOPED_TRACE(testing::Message()
                         << c.Size.width() << "x" << c.Size.height() << " " << id);
            const QImage glyph = LoadPicture(id);
            const QImage image = Render(c.Size, 0, id);
            EXPECT_TRUE(Holds(image, c.Glyph, glyph));
            // A symbol with plain borders could seem to fit one pixel off as well; these two
            // checks make sure that the position found is the only one among its neighbours to the
            // left and right.
            EXPECT_FALSE(Holds(image, c.Glyph + QPoint(1, 0), glyph));
            EXPECT_FALSE(Holds(image, c.Glyph - QPoint(1, 0), glyph));
            // An odd pixel to spare goes to the right of the symbol (or below it).
            const int right = c.Size.width() - c.Glyph.x() - glyph.width();
            const int below = c.Size.height() - c.Glyph.y() - glyph.height();
            EXPECT_GE(right - c.Glyph.x(), 0);
            EXPECT_LE(right - c.Glyph.x(), 1);
            EXPECT_GE(below - c.Glyph.y(), 0);
            EXPECT_LE(below - c.Glyph.y(), 1);
        }
    }
}

TEST_F(ButtonPainting, PressedChangesTheFaceButNotWhereTheSymbolSits) {
    const QSize size(60, 21);
    for (int id : {PictureId::SymbolNext, PictureId::SymbolPause, PictureId::SymbolPlay,
                   PictureId::SymbolPrevious, PictureId::SymbolStop}) {
        const QImage normal = Render(size, 0, id);
        const QImage pressed = Render(size, ItemState::Selected, id);
        EXPECT_NE(pressed, normal) << id;
        EXPECT_TRUE(Holds(pressed, QPoint(21, 4), LoadPicture(id))) << id;
        // The whole 18 x 12 area is equal, background included, so the symbol is copied opaquely
        // and the pressed face does not show through it.
        EXPECT_EQ(normal.copy(21, 4, 18, 12), pressed.copy(21, 4, 18, 12)) << id;
    }
}

TEST_F(ButtonPainting, InThePlayersButtonsTheSymbolBackgroundMeetsTheFaceSeamlessly) {
    for (QSize size : {QSize(60, 21), QSize(84, 21)}) {
        const QImage image = Render(size, 0, PictureId::SymbolPlay);
        // Half the symbol's width is 9, so its left column is 21 or 33. Its last column lies 17
        // further on, and the face begins again at 18; each row compares the pixels on both sides
        // of these two borders.
        const QPoint at(size.width() / 2 - 9, 4);
        for (int y = at.y(); y < at.y() + 12; ++y) {
            EXPECT_EQ(image.pixel(at.x(), y), image.pixel(at.x() - 1, y)) << y;
            EXPECT_EQ(image.pixel(at.x() + 17, y), image.pixel(at.x() + 18, y)) << y;
        }
    }
}

TEST_F(ButtonPainting, AButtonWithASymbolNeverDrawsItsCaption) {
    const QSize size(60, 21);
    const QImage plain = Render(size, 0, PictureId::SymbolPlay);
    EXPECT_EQ(Render(size, 0, PictureId::SymbolPlay, QStringLiteral("Play")), plain);
    // The symbol and the face have no black of their own, so a caption drawn by mistake would show
    // here.
    EXPECT_EQ(CountOf(plain, Qt::black, QRect(QPoint(), size)), 0);
}

TEST_F(ButtonPainting, TheButtonPaintsOnlyItsOwnRectangle) {
    const QPoint at(100, 30);
    const QSize size(60, 21);
    const QImage image = Render(size, 0, PictureId::SymbolStop, {}, at);
    EXPECT_TRUE(Holds(image, at + QPoint(21, 4), LoadPicture(PictureId::SymbolStop)));
    EXPECT_EQ(image.copy(QRect(at, size)),
              Render(size, 0, PictureId::SymbolStop).copy(QRect(QPoint(), size)));
    // The canvas is 161 x 52, or 8372 pixels, and the face covers 59 x 21, or 1239, which leaves
    // 7133. An exact count catches both paint outside the rectangle and gaps inside it.
    const int outside = image.width() * image.height() - (size.width() - 1) * size.height();
    EXPECT_EQ(CountOf(image, Untouched, image.rect()), outside);
}
