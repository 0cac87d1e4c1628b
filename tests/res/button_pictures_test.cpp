// The button faces and transport symbols as the program loads them from its resources.
#include "res/pictures/pictures.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Grey answers -1 for a coloured pixel, and since -1 is not in this table, one search rejects both
// colours and wrong greys.
constexpr std::array<int, 16> Greys = {0x52, 0x62, 0x7F, 0x8C, 0x94, 0x9C, 0xA5, 0xAD,
                                       0xB5, 0xBD, 0xC6, 0xCE, 0xD6, 0xDE, 0xEF, 0xFF};
constexpr int White = 0xFF;
constexpr int Light = 0xEF;
constexpr int Darkest = 0x52;
constexpr int Middle = 0x7F;

// The grey of a pixel, or -1 when red, green and blue are not all the same.
int Grey(const QImage& image, int x, int y) {
    const QRgb rgb = image.pixel(x, y);
    if (qRed(rgb) != qGreen(rgb) || qGreen(rgb) != qBlue(rgb))
        return -1;
    return qRed(rgb);
}

} // namespace

// Numbers 1 and 2 are the 64 by 24 faces and 3 to 7 the 18 by 12 symbols.
TEST(ButtonPictures, EveryBitmapLoadsAtItsSizeWithTheSixteenGreys) {
    struct Case {
        int Id;
        int Width;
        int Height;
    };
    for (const Case& c : {Case{1, 64, 24}, Case{2, 64, 24}, Case{3, 18, 12}, Case{4, 18, 12},
                          Case{5, 18, 12}, Case{6, 18, 12}, Case{7, 18, 12}}) {
        SCOPED_TRACE(c.Id);
        const QImage picture = LoadPicture(c.Id);
        // Fatal, because a null image has no pixels and the loops below would pass without
        // checking one.
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(c.Width, c.Height));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                EXPECT_NE(std::find(Greys.begin(), Greys.end(), Grey(picture, x, y)), Greys.end())
                    << x << "," << y;
    }
}

// 8 is one past the last bitmap, and 1001 is the icon's number, which IconResource answers and
// LoadPicture must not.
TEST(ButtonPictures, NumbersWithoutAPictureGiveANullImage) {
    for (int id : {0, -1, 8, 1001})
        EXPECT_TRUE(LoadPicture(id).isNull()) << id;
}

TEST(ButtonPictures, TheNormalFaceIsAGradientWithALightLeftADarkRightAndAMiddleBottom) {
    const QImage face = LoadPicture(PictureId::FaceNormal);
    // The size is settled first because the fixed coordinates below reach column 63 and row 23.
    ASSERT_EQ(face.size(), QSize(64, 24));
    // Row 23 is left out, since the bottom line covers it from corner to corner. Once columns 1 to
    // 62 are known to match, column 30 can stand for the whole inside.
    for (int y = 0; y < 23; ++y) {
        EXPECT_EQ(Grey(face, 0, y), Light) << y;
        EXPECT_EQ(Grey(face, 63, y), Darkest) << y;
        // The gradient runs across the face unchanged.
        for (int x = 1; x < 63; ++x)
            ASSERT_EQ(Grey(face, x, y), Grey(face, 1, y)) << x << "," << y;
    }
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(Grey(face, x, 23), Middle) << x;
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(Grey(face, 30, y), White) << y;
    // From white down to the darkest grey, which the next-to-last row reaches first.
    for (int y = 3; y < 23; ++y) {
        EXPECT_LT(Grey(face, 30, y), White) << y;
        // Equal neighbours are allowed: the 20 rows from 3 to 22 have only 15 greys below white to
        // share, so some must repeat.
        EXPECT_LE(Grey(face, 30, y), Grey(face, 30, y - 1)) << y;
    }
    EXPECT_GT(Grey(face, 30, 21), Darkest);
    EXPECT_EQ(Grey(face, 30, 22), Darkest);
    EXPECT_LT(Grey(face, 30, 12), Grey(face, 30, 4)); // it does get darker in the middle
}

TEST(ButtonPictures, ThePressedFaceIsFramedAndItsGradientStartsOneRowLower) {
    const QImage pressed = LoadPicture(PictureId::FacePressed);
    const QImage normal = LoadPicture(PictureId::FaceNormal);
    ASSERT_EQ(pressed.size(), QSize(64, 24));
    for (int x = 0; x < 64; ++x) {
        EXPECT_EQ(Grey(pressed, x, 0), Darkest) << x;
        EXPECT_EQ(Grey(pressed, x, 23), Darkest) << x;
    }
    for (int y = 0; y < 24; ++y) {
        EXPECT_EQ(Grey(pressed, 0, y), Darkest) << y;
        EXPECT_EQ(Grey(pressed, 63, y), Darkest) << y;
    }
    // Inside row 1 matches row 0 of the normal face and row 22 matches row 21. The normal face's
    // darkest row, 22, thus falls where the frame's bottom line is, and its three white rows land
    // on rows 1 to 3.
    for (int y = 1; y < 23; ++y)
        for (int x = 1; x < 63; ++x)
            ASSERT_EQ(Grey(pressed, x, y), Grey(normal, 30, y - 1)) << x << "," << y;
    EXPECT_EQ(Grey(pressed, 30, 1), White);
    EXPECT_EQ(Grey(pressed, 30, 3), White);
    EXPECT_LT(Grey(pressed, 30, 4), White);
}
