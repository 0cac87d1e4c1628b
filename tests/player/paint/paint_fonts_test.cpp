// The design's face names reach fonts this system has, and those fonts hold Japanese.
#include "player/paint/paint_fonts.h"
#include "res/font_faces.h"
#include "res/player_texts.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <gtest/gtest.h>
#include <set>

namespace {

// Checks which installed fonts the requested face names end up at once the substitutions are in
// place. A QFont holds only the request, so the tests ask QFontInfo for the font that was matched,
// and QRawFont and drawn pixels for the letters it has. The substitutions are global to the
// application, and installing them once serves the whole suite.
class PaintFonts : public testing::Test {
protected:
    static void SetUpTestSuite() { InstallFontSubstitutions(); }
};

} // namespace

TEST_F(PaintFonts, TheDesignFaceNamesReachTheIpaAndDejaVuFonts) {
    struct Case {
        const char* Face;
        const char* Installed;
    };
    const Case cases[] = {
        {FontFaces::PGothic, "IPAPGothic"},     {FontFaces::PGothicLatin, "IPAPGothic"},
        {FontFaces::Gothic, "IPAGothic"},       {FontFaces::GothicLatin, "IPAGothic"},
        {FontFaces::SmallFonts, "DejaVu Sans"},
    };
    for (const Case& c : cases) {
        QFont font(QString::fromUtf8(c.Face));
        font.setPixelSize(12);
        EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(c.Installed)) << c.Face;
    }
}

TEST_F(PaintFonts, InstallingTwiceLeavesTheSameSubstitutions) {
    // The suite's setup has already installed the substitutions, so the call below is the second
    // one. The check for an empty list matters because two empty lists would be equal as well.
    const QStringList before = QFont::substitutes(QString::fromUtf8(FontFaces::PGothic));
    InstallFontSubstitutions();
    EXPECT_EQ(QFont::substitutes(QString::fromUtf8(FontFaces::PGothic)), before);
    EXPECT_FALSE(before.isEmpty());
}

TEST_F(PaintFonts, TheDisplayFontIsTheBoldProportionalGothicAtTwelvePixels) {
    const QFontInfo info(DisplayFont());
    EXPECT_EQ(info.family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(info.pixelSize(), 12);
    EXPECT_TRUE(info.bold());
    EXPECT_FALSE(info.italic());
}

TEST_F(PaintFonts, TheCaptionFontIsASmallSansAtNinePixels) {
    const QFontInfo info(CaptionFont());
    EXPECT_EQ(info.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(info.pixelSize(), 9);
    EXPECT_FALSE(info.bold());
}

TEST_F(PaintFonts, TheDisplayFontDrawsJapaneseAsLettersNotBoxes) {
    const QString notice = QString::fromUtf8(PlayerTexts::NoTitle);
    // A QRawFont is one physical font without the fallbacks that ordinary text drawing may use, so
    // the answer is about the display font itself.
    const QRawFont raw = QRawFont::fromFont(DisplayFont());
    ASSERT_TRUE(raw.isValid());
    for (QChar c : notice)
        EXPECT_TRUE(raw.supportsCharacter(c)) << int(c.unicode());

    // A missing glyph would draw the same box for every letter; ours are all different.
    std::set<QByteArray> seen;
    for (QChar c : notice) {
        // Sixteen one-byte pixels fill a scan line to a multiple of four, so the rows have no
        // padding and the bytes compared below are pixels alone.
        QImage image(16, 16, QImage::Format_Grayscale8);
        image.fill(255);
        QPainter dc(&image);
        dc.setFont(DisplayFont());
        dc.drawText(QPoint(1, 13), QString(c));
        dc.end();
        // The insertion fails if an earlier letter gave the same picture. This needs a notice in
        // which no character occurs twice.
        EXPECT_TRUE(seen.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()),
                                           image.sizeInBytes()))
                        .second)
            << int(c.unicode());
    }
}
