// The display strip: background everywhere, the text on the inner rectangle, clipped there.
#include "player/paint/display_painting.h"
#include "player/paint/paint_fonts.h"
#include "rendering.h"
#include "res/player_texts.h"
#include "res/texts.h"

#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>
#include <string>

namespace {

// The player's strip: 312 x 20 dialog units.
const QSize Strip(468, 30);
const QRect Inner(16, 5, 468 - 32, 30 - 10);
const TColor Olive(0x008080u); // red 128, green 128, blue 0
const TColor Black(0x000000u);
const TColor Navy(0x800000u);
const TColor Yellow(0x00FFFFu);

class DisplayPainting : public testing::Test {
protected:
    static void SetUpTestSuite() { InstallFontSubstitutions(); }
};

QImage Paint(std::string& text, TColor textColor = Black, TColor bkColor = Olive,
             QSize size = Strip) {
    QImage image = Canvas(size);
    QPainter dc(&image);
    PaintDisplay(dc, QRect(QPoint(), size), text, textColor, bkColor);
    return image;
}

QImage Paint(const char* text, TColor textColor = Black, TColor bkColor = Olive,
             QSize size = Strip) {
    std::string bytes = text;
    return Paint(bytes, textColor, bkColor, size);
}

} // namespace

TEST_F(DisplayPainting, TheInnerRectangleLies16PixelsInFromTheSidesAnd5FromTopAndBottom) {
    EXPECT_EQ(DisplayInnerRect(QRect(QPoint(), Strip)), Inner);
    EXPECT_EQ(DisplayInnerRect(QRect(10, 20, 100, 40)), QRect(26, 25, 68, 30));
}

TEST_F(DisplayPainting, TheMarginsShowTheBackgroundColourWhateverTheText) {
    const std::string long_(300, 'W');
    const char* texts[] = {"", Texts::VersionText, long_.c_str(), "Line one\r\nLine two",
                           "a\nb\nc\nd"};
    for (const char* text : texts) {
        for (TColor bk : {Olive, Navy}) {
            SCOPED_TRACE(testing::Message() << text << " " << bk.GetValue());
            const QImage image = Paint(text, Yellow, bk);
            const QColor colour = bk.ToQColor();
            int outside = 0;
            for (int y = 0; y < Strip.height(); ++y)
                for (int x = 0; x < Strip.width(); ++x)
                    if (!Inner.contains(x, y))
                        outside += image.pixelColor(x, y) != colour;
            EXPECT_EQ(outside, 0);
            // The text itself is there, in its colour on the background.
            EXPECT_GT(CountOf(image, Yellow.ToQColor(), Inner), 0);
            EXPECT_GT(CountOf(image, colour, Inner), 0);
            EXPECT_EQ(CountOf(image, Untouched, image.rect()), 0);
        }
    }
}

TEST_F(DisplayPainting, ErasingFillsTheWholeStripAndDrawingOnlyTheInnerRectangle) {
    QImage erased = Canvas(Strip);
    QPainter erase(&erased);
    EraseDisplay(erase, QRect(QPoint(), Strip), Navy);
    erase.end();
    EXPECT_EQ(CountOther(erased, Navy.ToQColor(), erased.rect()), 0);

    QImage drawn = Canvas(Strip);
    QPainter draw(&drawn);
    std::string text = Texts::VersionText;
    DrawDisplayText(draw, QRect(QPoint(), Strip), text, Black, Olive);
    draw.end();
    EXPECT_EQ(CountOf(drawn, Untouched, drawn.rect()),
              Strip.width() * Strip.height() - Inner.width() * Inner.height());
    EXPECT_EQ(CountOf(drawn, Untouched, Inner), 0);
    EXPECT_EQ(drawn.copy(Inner), Paint(Texts::VersionText).copy(Inner));
}

TEST_F(DisplayPainting, AnEmptyTextBecomesTheNoTitleNoticeAndStaysSo) {
    std::string text;
    const QImage image = Paint(text);
    EXPECT_EQ(text, PlayerTexts::NoTitle);
    EXPECT_GT(CountOther(image, Olive.ToQColor(), Inner), 0);
    EXPECT_EQ(image, Paint(PlayerTexts::NoTitle));
    // A text that is not empty is left as it is.
    std::string given = Texts::VersionText;
    Paint(given);
    EXPECT_EQ(given, Texts::VersionText);
}

TEST_F(DisplayPainting, ALongLineIsCutAtTheInnerRectangleNotWrappedOrShortened) {
    const std::string line(200, 'W');
    const QImage image = Paint(line.c_str());
    const int lineHeight = QFontMetrics(DisplayFont()).height();
    // The ink reaches the last column of the inner rectangle...
    EXPECT_GT(CountOf(image, Qt::black, QRect(Inner.right() - 3, Inner.top(), 4, lineHeight)), 0);
    // ...and nothing goes on to a second line.
    EXPECT_EQ(CountOf(image, Qt::black,
                      QRect(Inner.left(), Inner.top() + lineHeight, Inner.width(),
                            Inner.height() - lineHeight)),
              0);
    // The same text in a strip wide enough for all of it shows its beginning unchanged: the
    // end was cut away, not replaced by an ellipsis.
    const QSize wide(2400, 30);
    const QImage whole = Paint(line.c_str(), Black, Olive, wide);
    EXPECT_EQ(image.copy(Inner), whole.copy(Inner));
}

TEST_F(DisplayPainting, ALineBreakStartsASecondLineCut5PixelsAboveTheBottom) {
    const int lineHeight = QFontMetrics(DisplayFont()).height();
    const char* second = "\xe4\xba\x8c\xe8\xa1\x8c\xe7\x9b\xae Second"; // "second line" in Japanese
    const QSize tall(468, 60);
    const QImage secondAlone = Paint(second, Black, Olive, tall);
    for (const char* lineBreak : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::Message() << int(lineBreak[0]) << " " << int(lineBreak[1]));
        const std::string text = std::string("First line") + lineBreak + second;
        const QImage image = Paint(text.c_str());
        EXPECT_EQ(image.copy(Inner.left(), Inner.top(), Inner.width(), lineHeight),
                  Paint("First line").copy(Inner.left(), Inner.top(), Inner.width(), lineHeight));
        // The second line starts at the left edge again, one line lower, and is cut where
        // the inner rectangle ends.
        const int visible = Inner.height() - lineHeight;
        ASSERT_GT(visible, 0);
        EXPECT_EQ(image.copy(Inner.left(), Inner.top() + lineHeight, Inner.width(), visible),
                  secondAlone.copy(Inner.left(), Inner.top(), Inner.width(), visible));
        EXPECT_GT(CountOf(image, Qt::black, QRect(Inner.left(), Inner.bottom(), Inner.width(), 1)),
                  0);
    }
    // Uncut, the second line would have gone on below the inner rectangle.
    const std::string text = std::string("First line\r\n") + second;
    const QImage uncut = Paint(text.c_str(), Black, Olive, tall);
    EXPECT_GT(CountOf(uncut, Qt::black, QRect(16, 25, 436, 10)), 0);
}

TEST_F(DisplayPainting, ShiftJisTitlesShowLikeTheSameTextInUtf8) {
    const char* shiftJis = "\x83\x5e\x83\x43\x83\x67\x83\x8b";             // "title" in katakana
    const char* utf8 = "\xe3\x82\xbf\xe3\x82\xa4\xe3\x83\x88\xe3\x83\xab"; // the same
    const QImage image = Paint(shiftJis);
    EXPECT_EQ(image, Paint(utf8));
    EXPECT_GT(CountOf(image, Qt::black, Inner), 0);
}

TEST_F(DisplayPainting, TheColoursAreTheOnesGiven) {
    const QImage image = Paint(Texts::VersionText, Yellow, Navy);
    EXPECT_GT(CountOf(image, Yellow.ToQColor(), Inner), 0);
    EXPECT_EQ(image.pixelColor(0, 0), Navy.ToQColor());
    EXPECT_EQ(CountOf(image, Qt::black, image.rect()), 0);
    EXPECT_NE(image, Paint(Texts::VersionText, Black, Navy));
    EXPECT_NE(image, Paint(Texts::VersionText, Yellow, Olive));
}

TEST_F(DisplayPainting, ATinyStripStillHasItsBackground) {
    const QImage image = Paint("Sonavert", Black, Olive, QSize(20, 8));
    EXPECT_EQ(CountOther(image, Olive.ToQColor(), image.rect()), 0);
}
