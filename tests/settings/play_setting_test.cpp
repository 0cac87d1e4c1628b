// The play settings page through the real sheet: AutoStart and NoStop, the reset box and the
// reset file, and what reaches the store and the player.
#include "reset_files.h"
#include "settings_fixture.h"

#include <QLabel>

namespace {

constexpr int NoStopBox = TPlaySetting::IdNoStop;
constexpr int ResetBox = TPlaySetting::IdReset;
constexpr int AutoStartBox = TPlaySetting::IdAutoStart;
constexpr int ResetFileButton = TPlaySetting::IdResetFileButton;
constexpr int ResetFilePath = TPlaySetting::IdResetFilePath;
constexpr int ResetFileSummary = TPlaySetting::IdResetFileSummary;

class PlaySettingTest : public SettingsTest {
protected:
    // Tests call this before Start, so that the application finds the text in the store when it
    // loads its settings.
    void StoreText(const char* name, const std::string& text) {
        MReg reg(SettingsKeyPath);
        reg.WriteText(name, text.c_str());
    }
    // The reset and song starts among the sequencer calls since the last look.
    std::vector<std::string> ResetsAndOpens() {
        std::vector<std::string> seen;
        // Take hands over the calls recorded so far and starts the record afresh, so a call is
        // reported by one look and not by the next.
        for (const std::string& call : Service.Take()) {
            // rfind with position 0 can match at the very start and nowhere else, which makes it a
            // prefix test.
            if (call.rfind("midiOutReset", 0) == 0)
                seen.push_back("reset");
            else if (call.rfind("open sequencer ", 0) == 0)
                seen.push_back(call.substr(call.rfind('/') + 1));
        }
        return seen;
    }
};

TEST_F(PlaySettingTest, OkWithoutShowingThePlayTabLeavesAutoStartAndNoStop) {
    MakeList(1);
    Start();
    // The flags are set on the running application and the Play tab is not selected. If OK wrote
    // back boxes that were never filled in, both would turn false.
    App->AutoStart = true;
    App->NoStop = true;
    Settings([&](SheetDriver& sheet) {
        sheet.Ok()->click();
        EXPECT_FALSE(sheet.IsOpen());
    });
    EXPECT_TRUE(App->AutoStart);
    EXPECT_TRUE(App->NoStop);
}

TEST_F(PlaySettingTest, ShowingThePlayTabAloneLeavesApplyOffAndOkWritesTheBoxesBackUnchanged) {
    const struct {
        bool AutoStart, NoStop;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    MakeList(1);
    Start();
    for (const auto& c : cases) {
        // The flags must be in place before the sheet opens, because the page fills its boxes from
        // them when its tab is first shown.
        App->AutoStart = c.AutoStart;
        App->NoStop = c.NoStop;
        Settings([&](SheetDriver& sheet) {
            EXPECT_FALSE(sheet.Apply()->isEnabled());
            sheet.Select(PlayTab);
            EXPECT_FALSE(sheet.Apply()->isEnabled()) << "nothing changed yet";
            EXPECT_EQ(sheet.Box(PlayTab, AutoStartBox)->isChecked(), c.AutoStart);
            EXPECT_EQ(sheet.Box(PlayTab, NoStopBox)->isChecked(), c.NoStop);
            sheet.Box(PlayTab, NoStopBox)->click();
            EXPECT_TRUE(sheet.Apply()->isEnabled()) << "a box that changed enables it";
            // The second click puts the box back as it was, so OK has to write the same values the
            // case started with. For {true, false} NoStop goes on and off again and ends false.
            sheet.Box(PlayTab, NoStopBox)->click();
            sheet.Ok()->click();
        });
        EXPECT_EQ(App->AutoStart, c.AutoStart);
        EXPECT_EQ(App->NoStop, c.NoStop);
    }
}

TEST_F(PlaySettingTest, AutoStartIsSetAtOnceByApplyAndNoStopByOk) {
    MakeList(2);
    Start();
    Settings([&](SheetDriver& sheet) {
        sheet.Select(PlayTab);
        sheet.Click(PlayTab, AutoStartBox);
        EXPECT_FALSE(App->AutoStart) << "nothing changes before Apply";
        sheet.Apply()->click();
        EXPECT_TRUE(App->AutoStart);
        EXPECT_TRUE(sheet.IsOpen());
        // This box changes after Apply has already run, so it is OK that must carry it to the
        // application while the AutoStart applied earlier stays on.
        sheet.Click(PlayTab, NoStopBox);
        sheet.Ok()->click();
    });
    EXPECT_TRUE(App->NoStop);
    EXPECT_TRUE(Started().empty()) << "AutoStart only counts at the next start";
    // The numbers are read from the store after CanClose, the step at which these tests expect the
    // settings to be written out.
    App->CanClose();
    EXPECT_EQ(StoredNumber("AutoStart"), 1u);
    EXPECT_EQ(StoredNumber("NoStop"), 1u);
}

// The box shows mode and file together: of the four combinations, just the one with the mode on
// and a file named gives a tick. The path label follows the file alone, so it shows the path even
// with the mode off.
TEST_F(PlaySettingTest, TheResetBoxIsTickedOnlyWhenTheModeIsOnAndAFileIsNamed) {
    const struct {
        bool Mode;
        const char* File;
        bool Ticked;
    } cases[] = {{true, "", false},
                 {false, "/r/reset.mid", false},
                 {true, "/r/reset.mid", true},
                 {false, "", false}};
    MakeList(1);
    Start();
    for (const auto& c : cases) {
        App->ResetMode = c.Mode;
        // ResetFile is a fixed character array and strcpy checks no length, so the paths in the
        // table must stay short.
        std::strcpy(App->ResetFile, c.File);
        Settings([&](SheetDriver& sheet) {
            sheet.Select(PlayTab);
            EXPECT_EQ(sheet.Box(PlayTab, ResetBox)->isChecked(), c.Ticked) << c.Mode << c.File;
            // An empty name is shown as a placeholder text instead of a blank label.
            EXPECT_EQ(sheet.Text(PlayTab, ResetFilePath), *c.File ? c.File : "（なし）");
            sheet.Cancel()->click();
        });
    }
}

TEST_F(PlaySettingTest, TheResetBoxAndFileReachTheStoreAtCloseAndTheResetRunsBeforeEachSong) {
    MakeList(2);
    const std::string resetFile = Song("gs reset.mid", "");
    Start();
    // One answer is queued for the one dialog the click should open. A second dialog would find
    // none left and count as cancelled.
    Files.Answers = {resetFile};
    Settings([&](SheetDriver& sheet) {
        sheet.Select(PlayTab);
        // Without a reset file the box asks for one.
        sheet.Click(PlayTab, ResetBox);
        // An ASSERT here leaves the script early, which keeps the lines below from indexing an
        // empty list of requests.
        ASSERT_EQ(Files.Shown.size(), 1u);
        EXPECT_EQ(Files.Shown[0].Caption, "リセットファイルの選択");
        EXPECT_NE(Files.Shown[0].Filter.find("*.mid"), std::string::npos);
        EXPECT_EQ(Files.Shown[0].Owner, sheet.Page(PlayTab));
        EXPECT_TRUE(sheet.Box(PlayTab, ResetBox)->isChecked());
        EXPECT_EQ(sheet.Text(PlayTab, ResetFilePath), QString::fromStdString(resetFile));
        EXPECT_FALSE(App->ResetEnabled()) << "nothing changes before Apply";
        sheet.Ok()->click();
    });
    EXPECT_TRUE(App->ResetMode);
    EXPECT_EQ(std::string(App->ResetFile), resetFile);
    // Drops the calls recorded up to now, so the sequence checked below starts with the press of
    // Play.
    Service.Take();
    Press(TSonavertDlgClient::IdPlay);
    // Notify reports the end of the first song, and the player goes on to the second. The reset is
    // therefore expected twice, ahead of song0.mid and again ahead of song1.mid.
    Notify();
    EXPECT_EQ(ResetsAndOpens(),
              (std::vector<std::string>{"reset", "song0.mid", "reset", "song1.mid"}));
    App->CanClose();
    EXPECT_EQ(StoredNumber("ResetMode"), 1u);
    EXPECT_EQ(StoredText("ResetFile"), resetFile);
}

TEST_F(PlaySettingTest, TheResetBoxDoesNotStayTickedWithoutAFile) {
    MakeList(1);
    Start();
    App->ResetMode = true; // on, but with no file the reset never runs
    // nullopt cancels the file dialog, so the click on the box ends without a file.
    Files.Answers = {std::nullopt};
    Settings([&](SheetDriver& sheet) {
        sheet.Select(PlayTab);
        EXPECT_FALSE(sheet.Box(PlayTab, ResetBox)->isChecked());
        sheet.Click(PlayTab, ResetBox);
        EXPECT_EQ(Files.Shown.size(), 1u);
        EXPECT_FALSE(sheet.Box(PlayTab, ResetBox)->isChecked());
        sheet.Ok()->click();
    });
    // The mode was on before the sheet opened, but the box showed no tick for want of a file. OK
    // stores that unticked state, so the mode goes off although the user's click changed nothing
    // visible.
    EXPECT_FALSE(App->ResetMode) << "the box as shown is what is stored";
    EXPECT_STREQ(App->ResetFile, "");
}

TEST_F(PlaySettingTest, ClearingTheResetBoxTurnsTheModeOffAndKeepsTheFile) {
    // Both values go into the store ahead of Start, and the ASSERT below confirms that they were
    // loaded. Without that check the test could pass with the mode off from the beginning.
    StoreNumber("ResetMode", 1);
    StoreText("ResetFile", "/r/reset.mid");
    MakeList(1);
    Start();
    ASSERT_TRUE(App->ResetEnabled());
    Settings([&](SheetDriver& sheet) {
        sheet.Select(PlayTab);
        sheet.Click(PlayTab, ResetBox);
        sheet.Ok()->click();
    });
    EXPECT_TRUE(Files.Shown.empty()) << "clearing asks for nothing";
    EXPECT_FALSE(App->ResetMode);
    // The path is kept when the mode goes off, so ticking the box again later has a file to work
    // with.
    EXPECT_STREQ(App->ResetFile, "/r/reset.mid");
    App->CanClose();
    EXPECT_EQ(StoredNumber("ResetMode"), 0u);
    EXPECT_EQ(StoredText("ResetFile"), "/r/reset.mid");
}

TEST_F(PlaySettingTest, TheResetFileButtonOpensOnTheFileAndRefusesAPathThatDoesNotFit) {
    StoreNumber("ResetMode", 1);
    StoreText("ResetFile", "/r/reset.mid");
    MakeList(1);
    Start();
    // A slash and 259 letters make 260 characters, which need 261 bytes with the terminating null.
    // That is the path expected to be refused.
    const std::string tooLong = "/" + std::string(259, 'x');
    // The three answers are used up in order by the three clicks on the button: a refused path, an
    // accepted one, then a cancel.
    Files.Answers = {tooLong, "/r/other.mid", std::nullopt};
    Settings([&](SheetDriver& sheet) {
        sheet.Select(PlayTab);
        sheet.Click(PlayTab, ResetFileButton);
        EXPECT_EQ(Files.Shown.at(0).InitialPath, "/r/reset.mid");
        // The refusal shows one warning and leaves the path label at the old file.
        ASSERT_EQ(Boxes.Shown.size(), 1u);
        EXPECT_EQ(Boxes.Shown[0].Caption, "Sonavert");
        EXPECT_EQ(Boxes.Shown[0].Style, MB_ICONWARNING);
        EXPECT_EQ(sheet.Text(PlayTab, ResetFilePath), "/r/reset.mid");
        sheet.Click(PlayTab, ResetFileButton);
        EXPECT_EQ(sheet.Text(PlayTab, ResetFilePath), "/r/other.mid");
        sheet.Click(PlayTab, ResetFileButton); // cancelled: the choice stays
        // The third dialog opens on the path chosen a moment ago on the page, not on the one the
        // application still holds. The page keeps its own pending choice until Apply or OK.
        EXPECT_EQ(Files.Shown.at(2).InitialPath, "/r/other.mid");
        EXPECT_EQ(sheet.Text(PlayTab, ResetFilePath), "/r/other.mid");
        EXPECT_STREQ(App->ResetFile, "/r/reset.mid") << "nothing changes before Apply";
        sheet.Cancel()->click();
    });
    EXPECT_STREQ(App->ResetFile, "/r/reset.mid") << "Cancel drops the choice";
    Files.Answers = {"/r/other.mid"};
    Settings([&](SheetDriver& sheet) {
        sheet.Select(PlayTab);
        sheet.Click(PlayTab, ResetFileButton);
        sheet.Ok()->click();
    });
    EXPECT_STREQ(App->ResetFile, "/r/other.mid");
    // Choosing another file leaves the mode on, because the box was ticked when the page was
    // shown.
    EXPECT_TRUE(App->ResetMode);
}

TEST_F(PlaySettingTest, ASecondShowingOfTheTabKeepsTheBoxesAsTheUserLeftThem) {
    MakeList(1);
    Start();
    Settings([&](SheetDriver& sheet) {
        sheet.Select(PlayTab);
        sheet.Click(PlayTab, AutoStartBox);
        // Leaving the tab and coming back must not fill the boxes from the application again:
        // AutoStart is still false there, and reloading it would lose the user's tick.
        sheet.Select(AboutTab);
        sheet.Select(PlayTab);
        EXPECT_TRUE(sheet.Box(PlayTab, AutoStartBox)->isChecked());
        sheet.Cancel()->click();
    });
    EXPECT_FALSE(App->AutoStart);
}

TEST_F(PlaySettingTest, UnderTheResetFilesNameThePageSaysWhatItHolds) {
    const std::string good = Dir.File("GSリセット.syx");
    // Two messages are written back to back in one raw file, which gives the count of 2 in the
    // summary.
    WriteBytes(good, ResetFiles::Raw({ResetFiles::GsReset(), ResetFiles::RhythmOnChannel1()}));
    const std::string empty = Dir.File("empty.syx");
    WriteBytes(empty, "");
    // This is a readable MIDI file without any SysEx, so its summary differs from that of the
    // empty file, which cannot be read as either format.
    const std::string song = Song("song.mid", "no sysex");
    const struct {
        const char* Name;
        std::string File;
        const char* Summary;
    } cases[] = {
        {"good", good, "SysEx メッセージ 2 個"},
        {"empty", empty, "MIDI ファイルでも SysEx ファイルでもないか、ファイルが壊れています"},
        {"no messages", song, "SysEx メッセージがありません"},
        {"missing", Dir.File("missing.syx"), "ファイルが見つかりません"},
        {"none named", "", ""},
    };
    MakeList(1);
    Start();
    for (const auto& c : cases) {
        // The trace adds the case's name to a failure message, since all five cases run through
        // the same lines.
        SCOPED_TRACE(c.Name);
        App->ResetMode = true;
        std::strcpy(App->ResetFile, c.File.c_str());
        Settings([&](SheetDriver& sheet) {
            sheet.Select(PlayTab);
            EXPECT_EQ(sheet.Control<QLabel>(PlayTab, ResetFileSummary)->text(),
                      QString::fromUtf8(c.Summary));
            sheet.Cancel()->click();
        });
    }
    // A file chosen on the page is read at once; so is the same file, changed, when the
    // page is next shown.
    std::strcpy(App->ResetFile, empty.c_str());
    // The application starts from the empty file, so the count of 2 can come only from the file
    // picked on the page, before any Apply.
    Files.Answers = {good};
    Settings([&](SheetDriver& sheet) {
        sheet.Select(PlayTab);
        sheet.Click(PlayTab, ResetFileButton);
        EXPECT_EQ(sheet.Control<QLabel>(PlayTab, ResetFileSummary)->text(),
                  QString::fromUtf8("SysEx メッセージ 2 個"));
        EXPECT_NE(Files.Shown.at(0).Filter.find("*.syx"), std::string::npos);
        sheet.Ok()->click();
    });
    // The path stays the same while the contents shrink from two messages to one. A summary
    // remembered by path would still say 2, so this shows that the file is read again.
    WriteBytes(good, ResetFiles::GmSystemOn());
    Settings([&](SheetDriver& sheet) {
        sheet.Select(PlayTab);
        EXPECT_EQ(sheet.Control<QLabel>(PlayTab, ResetFileSummary)->text(),
                  QString::fromUtf8("SysEx メッセージ 1 個"));
        sheet.Cancel()->click();
    });
}

} // namespace
