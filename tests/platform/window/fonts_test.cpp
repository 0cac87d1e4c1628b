// The program's fonts: the Windows face names reach the installed faces without Qt ranking
// every face by its likeness to a name it does not know, and the font database fills on a
// thread of its own while the start goes on.
#include "font_calls.h"
#include "platform/window/fonts.h"
#include "res/font_faces.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct FaceCase {
    const char* Face;
    const char* Installed;
};

class FaceFonts : public testing::TestWithParam<FaceCase> {};

TEST_P(FaceFonts, AskForTheInstalledFacesFirstAndTheWindowsNameLast) {
    const QString name = QString::fromUtf8(GetParam().Face);
    const QStringList families = FaceFont(GetParam().Face).families();
    ASSERT_GE(families.size(), 2);
    // Qt keeps the substitutes in lower case; it matches family names without regard to case.
    EXPECT_EQ(
        families.first().compare(QString::fromLatin1(GetParam().Installed), Qt::CaseInsensitive), 0)
        << families.first().toStdString();
    EXPECT_EQ(families.mid(0, families.size() - 1), QFont::substitutes(name));
    EXPECT_EQ(families.last(), name);
}

TEST_P(FaceFonts, ReachTheInstalledFace) {
    QFont font = FaceFont(GetParam().Face);
    font.setPixelSize(12);
    EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(GetParam().Installed));
}

INSTANTIATE_TEST_SUITE_P(Faces, FaceFonts,
                         testing::Values(FaceCase{FontFaces::PGothic, "IPAPGothic"},
                                         FaceCase{FontFaces::PGothicLatin, "IPAPGothic"},
                                         FaceCase{FontFaces::Gothic, "IPAGothic"},
                                         FaceCase{FontFaces::GothicLatin, "IPAGothic"},
                                         FaceCase{FontFaces::SmallFonts, "DejaVu Sans"}));

// Whether Qt ranked the installed faces by their likeness to family. (fontconfig's own rules
// add the generic families after the one asked about, and those name many faces.)
bool SortedFor(const QString& family) {
    for (const FontCall& call : FontCalls()) {
        if (call.What == FontCall::Sort && !call.Names.isEmpty() && call.Names.first() == family)
            return true;
    }
    return false;
}

TEST(FaceFont, LeavesUnknownNamesOutOfTheLikenessRanking) {
    // The Windows name asked for as it is: Qt ranks every face by its likeness to it first.
    ForgetFontCalls();
    QFont plain(QString::fromUtf8(FontFaces::PGothicLatin));
    plain.setPixelSize(13);
    EXPECT_GT(QFontMetrics(plain).height(), 0);
    EXPECT_TRUE(SortedFor(QString::fromUtf8(FontFaces::PGothicLatin)));

    ForgetFontCalls();
    QFont font = FaceFont(FontFaces::GothicLatin);
    font.setPixelSize(13);
    EXPECT_GT(QFontMetrics(font).height(), 0);
    EXPECT_FALSE(SortedFor(QString::fromUtf8(FontFaces::GothicLatin)));
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAGothic"));
}

TEST(FaceFont, OfANameWithoutSubstitutesAsksForThatNameAlone) {
    const QStringList families = FaceFont("DejaVu Serif").families();
    EXPECT_EQ(families, QStringList{QStringLiteral("DejaVu Serif")});
}

std::vector<FontCall> Lists() {
    std::vector<FontCall> lists;
    for (const FontCall& call : FontCalls()) {
        if (call.What == FontCall::List)
            lists.push_back(call);
    }
    return lists;
}

TEST(FontDatabaseLoad, ReadsTheFontListOnAThreadOfItsOwn) {
    ForgetFontCalls();
    FontDatabaseLoad load;
    load.Wait();
    const std::vector<FontCall> lists = Lists();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_NE(lists.front().Thread, std::this_thread::get_id());
    // Filled once: what the program asks later is answered from it.
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("IPAGothic")));
    EXPECT_EQ(Lists().size(), 1u);
}

TEST(FontDatabaseLoad, AFontMeasuredWhileItRunsIsTheInstalledFace) {
    // Whichever thread gets to the database first fills it, once; the other finds it filled.
    ForgetFontCalls();
    const FontDatabaseLoad load;
    QFont font = FaceFont(FontFaces::PGothic);
    font.setPixelSize(12);
    font.setBold(true);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAPGothic"));
    EXPECT_GT(QFontMetrics(font).horizontalAdvance(QStringLiteral("Sonavert")), 0);
    EXPECT_EQ(Lists().size(), 1u);
}

TEST(FontDatabaseLoad, EndingAtOnceLeavesTheDatabaseFilled) {
    // As when a second start hands over to the running player and ends straight away.
    ForgetFontCalls();
    { const FontDatabaseLoad load; }
    ASSERT_EQ(Lists().size(), 1u);
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(QStringLiteral("IPAPGothic")));
    EXPECT_TRUE(families.contains(QStringLiteral("DejaVu Sans")));
    EXPECT_EQ(Lists().size(), 1u);
}

std::vector<FontCall> FacesOpenedHere(const QString& fileName) {
    std::vector<FontCall> opened;
    for (const FontCall& call : FontCalls()) {
        if (call.What == FontCall::OpenFace && call.Thread == std::this_thread::get_id() &&
            call.Names.first().endsWith(fileName))
            opened.push_back(call);
    }
    return opened;
}

QFont GothicAt(int pixels) {
    QFont font = FaceFont(FontFaces::Gothic);
    font.setPixelSize(pixels);
    return font;
}

TEST(AverageCharWidth, OfAFontTheLoadMeasuredOpensNoFaceOnTheAskingThread) {
    ForgetFontCalls();
    const FontDatabaseLoad load({GothicAt(12), GothicAt(24)});
    EXPECT_EQ(AverageCharWidth(GothicAt(12)), 6);
    EXPECT_EQ(AverageCharWidth(GothicAt(24)), 12);
    EXPECT_TRUE(FacesOpenedHere(QStringLiteral(".ttf")).empty());
    // The same width as the thread that asks would have measured itself.
    EXPECT_EQ(QFontMetrics(GothicAt(12)).averageCharWidth(), 6);
    EXPECT_EQ(QFontMetrics(GothicAt(24)).averageCharWidth(), 12);
    EXPECT_FALSE(FacesOpenedHere(QStringLiteral(".ttf")).empty());
}

TEST(AverageCharWidth, OfAFontNotMeasuredIsMeasuredOnTheAskingThread) {
    const FontDatabaseLoad load({GothicAt(12)});
    ForgetFontCalls();
    QFont caption = FaceFont(FontFaces::SmallFonts);
    caption.setPixelSize(9);
    const int width = AverageCharWidth(caption);
    EXPECT_EQ(width, QFontMetrics(caption).averageCharWidth());
    EXPECT_GT(width, 0);
    EXPECT_EQ(FacesOpenedHere(QStringLiteral("DejaVuSans.ttf")).size(), 1u);
}

} // namespace
