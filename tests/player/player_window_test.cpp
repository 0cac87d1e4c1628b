// What the player window shows: its size, captions, the display text by mode, the play mode
// kept in the settings, and a start that plays once the window is painted.
#include "platform/text/display_text.h"
#include "player/paint/display_painting.h"
#include "player/paint/paint_fonts.h"
#include "player_fixture.h"
#include "wait_until.h"

#include "res/texts.h"
#include <QFontMetrics>

#include <QImage>
#include <QPalette>
#include <QSettings>
#include <filesystem>

namespace {

using Ids = TSonavertDlgClient;

TEST_F(PlayerTest, TheWindowIsTheDialogsSizeAndCannotBeResized) {
    MakeList(1);
    Start();
    QWidget* frame = Frame().GetHandle();
    // 313 x 37 dialog units at 1.5 pixels each way.
    EXPECT_EQ(Player().GetHandle()->size(), QSize(470, 56));
    // 313 x 1.5 is 469.5 and 37 x 1.5 is 55.5, so both halves round up. The frame has exactly the
    // client's size, so it takes no room of its own around the dialog.
    EXPECT_EQ(frame->size(), QSize(470, 56));
    // Equal minimum and maximum sizes are what keep Qt from letting the user drag the border.
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(Player().ControlWidget(Ids::IdPlay)->geometry(), QRect(204, 32, 84, 21));
    EXPECT_EQ(Player().ControlWidget(Ids::IdDisplay)->geometry(), QRect(0, 0, 468, 30));
    EXPECT_STREQ(Frame().GetClassName(), "QVSonaverterMainFrame");
}

TEST_F(PlayerTest, TheStripHasItsThinBorderAroundTheBackground) {
    MakeList(1);
    // The stored number keeps blue in its high byte and red in its low one, the reverse of
    // QColor's argument order. It is stored before Start() so that the player finds it when it
    // reads its settings.
    StoreNumber("BkColor", 0x00FF0000); // blue
    Start();
    QWidget* strip = Player().ControlWidget(Ids::IdDisplay);
    const QImage picture = strip->grab().toImage();
    ASSERT_EQ(picture.size(), QSize(468, 30));
    const QColor blue(0, 0, 255);
    // The line colour is read from the widget's own palette, so the test holds whatever colours
    // the desktop theme gives.
    const QColor line = strip->palette().color(QPalette::WindowText);
    // The strip is 468 x 30, so its last column is 467 and its last row 29. These points touch all
    // four sides, and a border drawn one pixel short would miss some of them.
    for (const QPoint& edge : {QPoint(0, 0), QPoint(200, 0), QPoint(467, 15), QPoint(200, 29),
                               QPoint(0, 15), QPoint(467, 29)})
        EXPECT_EQ(picture.pixelColor(edge), line) << edge.x() << "," << edge.y();
    // Just inside the border, the margins are erased in the background colour.
    for (const QPoint& margin : {QPoint(1, 1), QPoint(8, 15), QPoint(466, 28), QPoint(200, 2)})
        EXPECT_EQ(picture.pixelColor(margin), blue) << margin.x() << "," << margin.y();
}

TEST_F(PlayerTest, AfterSetUpTheVersionShowsAndOnlyPlayMayStart) {
    MakeList(2);
    Start();
    EXPECT_EQ(DisplayText(), Texts::VersionText);
    EXPECT_EQ(Frame().GetCaption(), "Rock [Sonavert]");
    EXPECT_EQ(Player().ModeButton.GetCaption(), "Normal");
    EXPECT_TRUE(Enabled(Ids::IdPlay));
    // Previous is off here while Next, in the group below, is already on, although no song is open
    // yet.
    for (int id : {Ids::IdStop, Ids::IdPause, Ids::IdPrev})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {Ids::IdNext, Ids::IdPlayList, Ids::IdPlayMode, Ids::IdSetting})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_TRUE(Started().empty());
}

TEST_F(PlayerTest, OnceTheWindowIsPaintedTheSoundIsMadeReadyOnce) {
    MakeList(2);
    Start();
    EXPECT_EQ(Service.Preparations, 0) << "not before the first paint";
    // The wait's answer is not checked here: after a timeout the count is still 0 and the next
    // line fails.
    WaitUntil([&] { return Service.Preparations != 0; }, 5000, {.SliceMs = 20});
    EXPECT_EQ(Service.Preparations, 1);
    // repaint() paints at once instead of queueing an update, so a second paint has certainly
    // happened. Processing the events then lets anything that paint posted run before the count is
    // checked again.
    Player().GetHandle()->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(Service.Preparations, 1) << "once";
    EXPECT_TRUE(Started().empty()) << "no song for it";
}

TEST_F(PlayerTest, AnUntitledListsCaptionStartsWithTheBlank) {
    MakeList(1);
    {
        // The list is loaded from its file, changed and saved within this block, so the object is
        // gone before the player opens the same file.
        PlayListData list(ListPath.c_str());
        list.SetTitle("");
        list.Save();
    }
    Start();
    // The caption is the title followed by " [Sonavert]", with nothing trimmed, so an empty title
    // leaves the separating blank in front.
    EXPECT_EQ(Frame().GetCaption(), " [Sonavert]");
}

TEST_F(PlayerTest, MinimisedTheCaptionIsTheSongsTitle) {
    MakeList(2);
    Start();
    Frame().ShowWindow(SW_MINIMIZE);
    // While minimised the list's title is not used as a stand-by: without a song the caption is
    // simply empty.
    EXPECT_EQ(Frame().GetCaption(), "") << "no song yet";
    Frame().ShowWindow(SW_RESTORE);
    Press(Ids::IdPlay);
    Frame().ShowWindow(SW_MINIMIZE);
    EXPECT_EQ(Frame().GetCaption(), "Song 0");
    Notify(); // a start while minimised updates it
    EXPECT_EQ(Frame().GetCaption(), "Song 1");
    Frame().ShowWindow(SW_RESTORE);
    EXPECT_EQ(Frame().GetCaption(), "Rock [Sonavert]");
}

struct DisplayCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters and digits only.
    const char* Name;
    std::uint32_t Mode;
    const char* Title; // in the song's file
    std::string Shown;
};

class DisplayMode : public PlayerTest, public testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayMode, ComposesTheStripText) {
    const DisplayCase& c = GetParam();
    // The list starts empty, so the song added below is number 0 and is the one that Play starts.
    MakeList(0);
    {
        PlayListData list(ListPath.c_str());
        list.Add(Song("tune.mid", c.Title).c_str());
        list.Save();
    }
    StoreNumber("DisplayMode", c.Mode);
    Start();
    Press(Ids::IdPlay);
    EXPECT_EQ(DisplayText(), c.Shown);
}

// Only the bits for title (1) and file name (2) count, but the replacement of 0 by 1 looks at the
// whole number: 7 shows both parts, while 4 is not 0, selects neither part and leaves the version
// text. A file without a title shows its name without the extension, with the first letter made
// upper case.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayMode,
    testing::Values(DisplayCase{"Zero", 0, "morning", "Morning"}, // 0 is read as 1
                    DisplayCase{"Title", SettingData::ShowTitle, "morning", "Morning"},
                    DisplayCase{"FileName", SettingData::ShowFileName, "morning", "tune.mid"},
                    DisplayCase{"Both", SettingData::ShowTitle | SettingData::ShowFileName,
                                "morning", "Morning / tune.mid"},
                    DisplayCase{"OtherBitsOnly", 4, "morning", Texts::VersionText},
                    DisplayCase{"OtherBitsKept", 7, "x", "X / tune.mid"},
                    DisplayCase{"NoTitleInFile", 1, "", "Tune"},
                    DisplayCase{"OnlyAsciiUpperCased", 1, "éte", "éte"},
                    DisplayCase{"ShiftJisTitle", 1, "\x89\xBC\x8F\xCC", "仮称"}),
    [](const auto& test) { return std::string(test.param.Name); });

// Titles as users' files hold them: only spaces (no title to see), or far too long for the
// strip, where the title part is cut with "…" and the file name is always seen whole.
struct TitleFitCase {
    const char* Name;
    std::uint32_t Mode;
    std::string Title;
    std::string Shown; // the whole line, or where it is cut, what it ends with
    // Chooses the check. How much of a long title fits depends on the font, so a cut line is
    // compared only by its end and its width, any other line as a whole.
    bool Cut = false;
};

class DisplayTitleFit : public PlayerTest, public testing::WithParamInterface<TitleFitCase> {};

TEST_P(DisplayTitleFit, ShowsWhatTheUserCanRead) {
    const TitleFitCase& c = GetParam();
    MakeList(0);
    {
        PlayListData list(ListPath.c_str());
        list.Add(Song("tune.mid", c.Title).c_str());
        list.Save();
    }
    StoreNumber("DisplayMode", c.Mode);
    Start();
    Press(Ids::IdPlay);
    // The leading :: picks the free function that turns the text into a QString; without it the
    // name would find the fixture's member, which is the inner call.
    const QString shown = ::DisplayText(DisplayText());
    const QString want = QString::fromUtf8(c.Shown);
    if (!c.Cut) {
        EXPECT_EQ(shown, want);
        return;
    }
    EXPECT_TRUE(shown.endsWith(want)) << DisplayText();
    // For "LongTitle" the wanted end is the single character "…", so more than 4 characters must
    // show, at least 4 of them from the title.
    EXPECT_GT(shown.size(), want.size() + 3) << "some of the title stays";
    // The width is measured with the font and inner rectangle from the painting code, so the limit
    // is the one the strip really draws within.
    const QRect strip = Player().Display.GetHandle()->contentsRect();
    EXPECT_LE(QFontMetrics(DisplayFont()).horizontalAdvance(shown),
              DisplayInnerRect(strip).width());
}

const std::string LongTitle =
    "A very long title of a song that goes on and on, far past the end of the strip, and then "
    "on again for as long once more";
// Forty repeats of two double-byte characters give 160 bytes but only 80 characters, so the cut is
// tried on a title whose byte and character counts differ.
const std::string LongShiftJis = [] {
    std::string t;
    for (int i = 0; i < 40; ++i)
        t += "\x89\xBC\x8F\xCC"; // 仮称
    return t;
}();

// A title of spaces is treated like a missing one, so it gives "Tune". Mode 2 never shows the
// title, so "LongFileName" has nothing to cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayTitleFit,
    testing::Values(TitleFitCase{"SpacesTitle", 1, "   ", "Tune"},
                    TitleFitCase{"SpacesFileName", 2, "   ", "tune.mid"},
                    TitleFitCase{"SpacesBoth", 3, "   ", "Tune / tune.mid"},
                    TitleFitCase{"LongTitle", 1, LongTitle, "…", true},
                    TitleFitCase{"LongFileName", 2, LongTitle, "tune.mid"},
                    TitleFitCase{"LongBoth", 3, LongTitle, "… / tune.mid", true},
                    TitleFitCase{"LongShiftJisBoth", 3, LongShiftJis, "… / tune.mid", true},
                    TitleFitCase{"ShortBoth", 3, "Morning", "Morning / tune.mid"}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST_F(PlayerTest, PlayModeIsReadAndWrittenBack) {
    MakeList(1);
    // Any odd leftover in the store must still be understood: 5 is read as random, and closing
    // writes it back as plain 1.
    StoreNumber("Mode", 5);
    Start();
    EXPECT_TRUE(Player().RandomMode);
    EXPECT_EQ(Player().ModeButton.GetCaption(), "Random");
    Frame().Destroy();
    {
        MReg reg(SettingsKeyPath);
        EXPECT_EQ(reg.ReadNumber("Mode"), 1u);
    }
    // The first application is destroyed before a second one starts on the same settings.
    App.reset();
    Start();
    // One press gives "Normal" only if the second start came up in random mode, so this also
    // proves that the stored 1 was read.
    Press(Ids::IdPlayMode);
    EXPECT_EQ(Player().ModeButton.GetCaption(), "Normal");
    Frame().Destroy();
    MReg reg(SettingsKeyPath);
    EXPECT_EQ(reg.ReadNumber("Mode"), 0u);
}

// Sees whether the player was playing when its window was first painted.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* widget, TSonavertDlgClient& player) : Player(player) {
        widget->installEventFilter(this);
    }
    bool Painted = false;
    bool PlayingThen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !Painted) {
            Painted = true;
            PlayingThen = Player.Midi->IsOpen;
        }
        // Answering false passes the event on, so the window still paints and the player's own
        // reaction to the paint takes place.
        return false;
    }

private:
    TSonavertDlgClient& Player;
};

TEST_F(PlayerTest, AutoStartPlaysOnceTheWindowIsPainted) {
    MakeList(2);
    StoreNumber("AutoStart", 1);
    Start();
    // The filter is added before the event loop runs again, while the first paint is still to
    // come.
    FirstPaint paint(Player().GetHandle(), Player());
    EXPECT_TRUE(Started().empty()) << "the window is shown before the first song starts";
    EXPECT_FALSE(Player().Midi->IsOpen);
    ASSERT_TRUE(WaitUntil([&] { return Player().Midi->IsOpen; }, 10000, {.SliceMs = 10}));
    EXPECT_TRUE(paint.Painted);
    EXPECT_FALSE(paint.PlayingThen) << "the first paint came before the song";
    EXPECT_EQ(Started(), (std::vector<int>{0}));
    EXPECT_EQ(DisplayText(), "Song 0");
    QCoreApplication::processEvents();
    // Started() hands over only the starts since it was last asked: song 0 was taken by the check
    // above, so an empty answer means no further start.
    EXPECT_TRUE(Started().empty()) << "later paints start nothing";
}

TEST_F(PlayerTest, AutoStartOfAWindowThatIsNotShownPlaysWithoutAPaint) {
    MakeList(1);
    StoreNumber("AutoStart", 1);
    App = std::make_unique<TSonavertApp>(MakePlayer);
    // The window is hidden through nCmdShow, which must be set before Create(); that is why the
    // application is built by hand here and not with Start().
    App->nCmdShow = SW_HIDE;
    App->InitMainWindow();
    ASSERT_TRUE(App->GetMainWindow()->Create());
    Service.Window = Player().GetHandle();
    // This delivers posted events only and waits for no paint, so the start must already be in the
    // queue.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(Player().GetHandle()->isVisible());
    EXPECT_EQ(Started(), (std::vector<int>{0}));
}

TEST_F(PlayerTest, AutoStartWithoutAListFileShowsTheMessageOnceTheWindowIsUp) {
    StoreNumber("AutoStart", 1);
    Start();
    EXPECT_TRUE(Boxes.Shown.empty());
    // There is no list file because MakeList() was not called. The box may come only once the
    // event loop runs, hence the empty check before this wait.
    ASSERT_TRUE(WaitUntil([&] { return !Boxes.Shown.empty(); }, 10000, {.SliceMs = 10}));
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text, "演奏リストファイルを設定してください");
}

TEST_F(PlayerTest, ClosingWritesTheSettingsEvenWhenRefused) {
    MakeList(1);
    Start();
    EXPECT_TRUE(App->CanClose());
    // The file is read with QSettings directly, not through MReg, so the test sees what is really
    // on disk and in what form: the colour 0x8080 is kept as the decimal text "32896".
    QSettings ini(QString::fromStdString(RegistryKey::FilePath(SettingsKeyPath)),
                  QSettings::IniFormat);
    EXPECT_EQ(ini.value("List").toString().toStdString(), ListPath);
    EXPECT_EQ(ini.value("BkColor").toString(), QString::number(0x8080));
    EXPECT_EQ(ini.value("DisplayMode").toString(), "1");
}

TEST_F(PlayerTest, TheStartListComesFromTheStoreWithoutAnArgument) {
    MakeList(2);
    // An empty name means no list was given at the start, so the two songs counted below can only
    // come from the stored "List".
    StartListName[0] = '\0';
    {
        MReg reg(SettingsKeyPath);
        reg.WriteText("List", ListPath.c_str());
    }
    Start();
    EXPECT_EQ(App->CurrentList->Count, 2u);
    // A stored list that is gone gives an empty list without a file, and no message.
    TearDown();
    // The fixture is taken down and set up by hand for a second run; the calls stay paired because
    // the framework makes the last TearDown() itself.
    SetUp();
    std::filesystem::remove(ListPath);
    Start();
    EXPECT_EQ(App->CurrentList->Count, 0u);
    EXPECT_STREQ(App->CurrentList->FileName, "");
    EXPECT_TRUE(Boxes.Shown.empty());
}

} // namespace
