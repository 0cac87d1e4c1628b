// Buttons without a symbol: the caption, black over a white copy one pixel right and down.
#include "player/paint/button_painting.h"
#include "player/paint/paint_fonts.h"
#include "rendering.h"
#include "res/pictures/pictures.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Paints buttons with a null symbol, so that PaintButton draws the caption, and compares the
// result pixel by pixel with the same caption drawn alone. Black serves as the marker: the bare
// face has none, so each black pixel on a button belongs to the caption. InkOf collects the
// reference pixels from the origin, Moved shifts them to where the button should have them, and
// PixelsOf reads the painted ones. The font substitutions have to be in place before any of this,
// since both drawings take their font from CaptionFont.
class ButtonCaption : public testing::Test {
protected:
    static void SetUpTestSuite() { InstallFontSubstitutions(); }

    QImage Render(QSize size, unsigned state, const QString& caption) const {
        QImage image = Canvas(size);
        QPainter dc(&image);
        PaintButton(dc, QRect(QPoint(), size), state, Faces, QImage(), caption);
        return image;
    }

    const ButtonFaces Faces = LoadButtonFaces();
};

// The caption's ink drawn on its own with its top left at the origin.
std::vector<QPoint> InkOf(const QString& caption) {
    const QFont font = CaptionFont();
    const QFontMetrics metrics(font);
    // The spare pixels leave room for ink that reaches past the advance width. The baseline lies
    // one ascent down, which puts the top of the text at y 0.
    QImage image =
        Canvas(QSize(metrics.horizontalAdvance(caption) + 8, metrics.height() + 4), Qt::white);
    QPainter dc(&image);
    dc.setFont(font);
    dc.setPen(Qt::black);
    dc.drawText(QPoint(0, metrics.ascent()), caption);
    dc.end();
    return PixelsOf(image, Qt::black, image.rect());
}

// Shifting every point by the same amount keeps their order, which the comparisons of whole
// vectors rely on.
std::vector<QPoint> Moved(std::vector<QPoint> points, QPoint by) {
    for (QPoint& p : points)
        p += by;
    return points;
}

bool Contains(const std::vector<QPoint>& points, QPoint p) {
    return std::find(points.begin(), points.end(), p) != points.end();
}

} // namespace

TEST_F(ButtonCaption, TheBlackCaptionIsCentredAndTopAlignedWithAWhiteCopyBelowRight) {
    struct Case {
        QSize Size;
        const char* Caption;
    };
    const Case cases[] = {
        {{48, 21}, "Setting"}, {{48, 21}, "PlayList"}, {{48, 21}, "Normal"},
        {{48, 21}, "Random"},  {{49, 22}, "Random"},   {{60, 21}, "Prev"},
    };
    for (const Case& c : cases) {
        const QString caption = QString::fromLatin1(c.Caption);
        SCOPED_TRACE(testing::Message()
                     << c.Caption << " " << c.Size.width() << "x" << c.Size.height());
        const int advance = QFontMetrics(CaptionFont()).horizontalAdvance(caption);
        // Both halves are cut to integers before the subtraction. A height of 21 gives 10 - 6 = 4
        // and 22 gives 11 - 6 = 5, while widths of 48 and 49 both centre on 24.
        const QPoint blackAt(c.Size.width() / 2 - advance / 2, c.Size.height() / 2 - 6);
        const std::vector<QPoint> ink = InkOf(caption);
        ASSERT_FALSE(ink.empty());

        const QImage image = Render(c.Size, 0, caption);
        const QRect button(QPoint(), c.Size);
        const std::vector<QPoint> black = PixelsOf(image, Qt::black, button);
        // Equal vectors mean that no caption pixel is missing and that nothing else on the button
        // is black.
        EXPECT_EQ(black, Moved(ink, blackAt));
        int white = 0;
        for (QPoint p : Moved(ink, blackAt + QPoint(1, 1))) {
            // The black caption lies over the white copy, so white can be expected only where
            // black does not cover it.
            if (!Contains(black, p)) {
                EXPECT_EQ(image.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
                ++white;
            }
        }
        // Without a visible white pixel the loop above would have checked nothing.
        EXPECT_GT(white, 0);
    }
}

TEST_F(ButtonCaption, OnA48PixelButtonTheBlackCopyIsCentredOn24WithItsTopAt4) {
    // Capitals rise their cap height above the baseline, which lies one ascent below the
    // text's top, so a row of them shows where that top went.
    const QString caption = QStringLiteral("HHH");
    const QImage image = Render(QSize(48, 21), 0, caption);
    const std::vector<QPoint> black = PixelsOf(image, Qt::black, QRect(0, 0, 48, 21));
    ASSERT_FALSE(black.empty());
    const auto [left, right] = std::minmax_element(
        black.begin(), black.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
    const int top = std::min_element(black.begin(), black.end(), [](QPoint a, QPoint b) {
                        return a.y() < b.y();
                    })->y();
    // The caption is centred by its advance, which includes the blank space beside the letters,
    // and halving drops a fraction, so the ink itself may be off by up to a pixel.
    EXPECT_NEAR((left->x() + right->x()) / 2.0, 24, 1.0);
    const QFontMetrics metrics(CaptionFont());
    EXPECT_EQ(top, 4 + metrics.ascent() - metrics.capHeight());
}

TEST_F(ButtonCaption, PressedOrDisabledTheCaptionStaysWhereItIs) {
    const QSize size(48, 21);
    const QString caption = QStringLiteral("Random");
    const std::vector<QPoint> normal =
        PixelsOf(Render(size, 0, caption), Qt::black, {0, 0, 48, 21});
    const QImage pressed = Render(size, ItemState::Selected, caption);
    EXPECT_EQ(PixelsOf(pressed, Qt::black, {0, 0, 48, 21}), normal);
    // The black pixels agree while the images differ, so the press shows in the face and not in a
    // shifted caption.
    EXPECT_NE(pressed, Render(size, 0, caption));
    EXPECT_EQ(Render(size, ItemState::Disabled, caption), Render(size, 0, caption));
}

TEST_F(ButtonCaption, TheButtonShowsWhicheverCaptionItIsGiven) {
    const QSize size(48, 21);
    const QImage normal = Render(size, 0, QStringLiteral("Normal"));
    const QImage random = Render(size, 0, QStringLiteral("Random"));
    EXPECT_NE(normal, random);
    EXPECT_EQ(
        PixelsOf(random, Qt::black, {0, 0, 48, 21}),
        Moved(
            InkOf(QStringLiteral("Random")),
            QPoint(24 - QFontMetrics(CaptionFont()).horizontalAdvance(QStringLiteral("Random")) / 2,
                   4)));
}

TEST_F(ButtonCaption, AnEmptyCaptionLeavesTheBareFace) {
    const QSize size(48, 21);
    const QImage image = Render(size, 0, QString());
    EXPECT_EQ(CountOf(image, Qt::black, QRect(QPoint(), size)), 0);
    QImage bare = Canvas(size);
    QPainter dc(&bare);
    // The face covers 47 of the 48 columns. The last one keeps the canvas colour in both images.
    dc.drawImage(QPoint(), StretchFace(Faces.Normal, QSize(47, 21)));
    dc.end();
    EXPECT_EQ(image, bare);
}
