// The player's settings in the store: defaults, what close writes, and a key that fails.
#include "app/m_reg.h"
#include "app/setting_data.h"
#include "files.h"
#include "no_file_override.h"
#include "recorded_boxes.h"

#include <QApplication>
#include <QPalette>
#include <QSettings>
#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace {

// XDG_CONFIG_HOME must be set before this is called, since building a std::string from a null
// pointer is undefined. The path has to name the same file that MReg uses for SettingsKeyPath: the
// tests write it by hand, read it back, and look for it in the error boxes.
std::string ConfigFile() {
    return std::string(std::getenv("XDG_CONFIG_HOME")) + "/Quorvanstead/SONAV.conf";
}

// The fixture neither makes nor removes the settings file; a test that needs one writes it first.
// Each test gets a fresh fixture object, and so its own Boxes.
class SettingsStore : public testing::Test {
protected:
    RecordedBoxes Boxes;
};

TEST_F(SettingsStore, FirstRunGivesTheDefaults) {
    // The starting values are the opposite of the expected defaults: 5 must become 0, AutoStart
    // must turn false and DisplayLyrics true. A read that left the fields alone would otherwise
    // pass.
    FramePosition position{5, 5};
    SettingData settings;
    settings.AutoStart = true;
    settings.DisplayLyrics = false;
    {
        MReg reg(SettingsKeyPath);
        ReadStartSettings(reg, position, settings);
    }
    EXPECT_EQ(position.Left, 0);
    EXPECT_EQ(position.Top, 0);
    EXPECT_EQ(settings.BkColor.GetValue(), 0x00008080u);
    EXPECT_EQ(settings.TextColor.GetValue(), 0u);
    EXPECT_EQ(settings.DisplayMode, 1u);
    EXPECT_FALSE(settings.ResetMode);
    EXPECT_FALSE(settings.AutoStart);
    EXPECT_FALSE(settings.NoStop);
    EXPECT_STREQ(settings.ResetFile, "");
    EXPECT_TRUE(settings.DisplayLyrics);
    EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(SettingsStore, CloseWritesTheElevenValuesAndTheNextStartReadsThem) {
    SettingData settings;
    settings.BkColor = TColor(1, 2, 3);
    settings.TextColor = TColor(200, 100, 50);
    // 3 | 0x10 is 0x13, which is what the read further down expects.
    settings.DisplayMode = 3 | 0x10; // bits without a meaning are kept
    settings.ResetMode = true;
    settings.AutoStart = true;
    settings.NoStop = true;
    std::strcpy(settings.ResetFile, "/music/reset.mid");
    // A missing DisplayLyrics reads as true, so getting false back shows that the value came from
    // the file.
    settings.DisplayLyrics = false;
    {
        // The scope closes the key before QSettings opens the file, so the checks below see what
        // is on disk.
        MReg reg(SettingsKeyPath);
        WriteCloseSettings(reg, FramePosition{-40, 300}, settings, "/lists/曲.mdd");
    }
    QSettings ini(QString::fromStdString(ConfigFile()), QSettings::IniFormat);
    // Two position values, the eight settings filled in above and the list path make eleven. A new
    // stored value changes this count.
    EXPECT_EQ(ini.allKeys().size(), 11);
    EXPECT_EQ(ini.value("DisplayLyrics").toInt(), 0);
    EXPECT_EQ(ini.value("List").toString(), QString::fromUtf8("/lists/曲.mdd"));

    FramePosition position;
    SettingData read;
    {
        MReg reg(SettingsKeyPath);
        ReadStartSettings(reg, position, read);
        EXPECT_EQ(reg.ReadText("List"), "/lists/曲.mdd");
    }
    EXPECT_EQ(position.Left, -40);
    EXPECT_EQ(position.Top, 300);
    EXPECT_EQ(read.BkColor, settings.BkColor);
    EXPECT_EQ(read.TextColor, settings.TextColor);
    EXPECT_EQ(read.DisplayMode, 0x13u);
    EXPECT_TRUE(read.ResetMode && read.AutoStart && read.NoStop);
    EXPECT_STREQ(read.ResetFile, "/music/reset.mid");
    EXPECT_TRUE(read.ResetEnabled());
    EXPECT_FALSE(read.DisplayLyrics);
}

// Ini holds the lines below the [General] heading; the fields after it are what must come out of
// the read. The pointers own nothing, so the texts must outlive the cases.
struct StoredCase {
    const char* Name;
    const char* Ini;
    std::uint32_t BkColor;
    std::uint32_t DisplayMode;
    bool ResetMode;
    const char* ResetFile;
    // True only with both a reset mode and a file: ResetMode=1 with an empty name gives false, and
    // so does a name without the mode.
    bool ResetEnabled;
};

// SettingsStore is already a testing::Test, so only WithParamInterface is added; TestWithParam
// would bring in a second Test base.
class StoredSettings : public SettingsStore, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredSettings, ReadAtStart) {
    const StoredCase& c = GetParam();
    // The folder may not exist yet and has to be there before the file is written. An existing
    // folder is no error.
    std::filesystem::create_directories(std::filesystem::path(ConfigFile()).parent_path());
    WriteBytes(ConfigFile(), std::string("[General]\n") + c.Ini);
    FramePosition position;
    SettingData settings;
    {
        MReg reg(SettingsKeyPath);
        ReadStartSettings(reg, position, settings);
    }
    EXPECT_EQ(settings.BkColor.GetValue(), c.BkColor);
    EXPECT_EQ(settings.DisplayMode, c.DisplayMode);
    EXPECT_EQ(settings.ResetMode, c.ResetMode);
    EXPECT_STREQ(settings.ResetFile, c.ResetFile);
    EXPECT_EQ(settings.ResetEnabled(), c.ResetEnabled);
}

// 260 characters are too many for ResetFile, which then reads as empty instead of cut short, while
// ResetMode=1 still counts. This is a named constant because the case below keeps only its
// c_str().
const std::string LongResetFile = "ResetFile=" + std::string(260, 'r') + "\nResetMode=1\n";

// A stored 0 for the background or the display mode gives the same result as no value: 0x8080 and
// 1. DisplayMode=-1 comes back as 0xFFFFFFFF, all 32 bits set.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredSettings,
    testing::Values(
        StoredCase{"BlackComesBackOlive", "BkColor=0\nDisplayMode=0\n", 0x8080, 1, false, "",
                   false},
        StoredCase{"AnyNonZeroIsTrue", "ResetMode=7\nResetFile=/r.mid\n", 0x8080, 1, true, "/r.mid",
                   true},
        StoredCase{"ResetModeWithoutFile", "ResetMode=1\nResetFile=\n", 0x8080, 1, true, "", false},
        StoredCase{"ResetFileTooLongReadsEmpty", LongResetFile.c_str(), 0x8080, 1, true, "", false},
        StoredCase{"NameInAnyCase", "resetfile=/lower.mid\nBKCOLOR=255\n", 255, 1, false,
                   "/lower.mid", false},
        StoredCase{"HexColour", "BkColor=0x00FF8000\n", 0xFF8000, 1, false, "", false},
        StoredCase{"AllModeBits", "DisplayMode=-1\n", 0x8080, 0xFFFFFFFFu, false, "", false}),
    [](const auto& test) { return std::string(test.param.Name); });

// What a user typed in the file, as the README's "0x00BBGGRR" invites, comes back as typed.
TEST_F(SettingsStore, HexColoursAndAMinusOneModeAreWrittenBackAsTyped) {
    std::filesystem::create_directories(std::filesystem::path(ConfigFile()).parent_path());
    WriteBytes(ConfigFile(), "[General]\nTextColor=0x000000FF\nBkColor=0x00FFFFFF\n"
                             "DisplayMode=-1\n");
    FramePosition position;
    SettingData settings;
    {
        MReg reg(SettingsKeyPath);
        ReadStartSettings(reg, position, settings);
        EXPECT_EQ(settings.TextColor.GetValue(), 0xFFu);
        EXPECT_EQ(settings.BkColor.GetValue(), 0xFFFFFFu);
        // Nothing changes between read and write, so the file must keep the typed form: 0x000000FF
        // and not 255, -1 and not 4294967295.
        WriteCloseSettings(reg, position, settings, "");
    }
    const std::string written = ReadBytes(ConfigFile());
    // The line end is part of the match, so extra digits after the value would fail.
    EXPECT_THAT(written, testing::HasSubstr("TextColor=0x000000FF\n"));
    EXPECT_THAT(written, testing::HasSubstr("BkColor=0x00FFFFFF\n"));
    EXPECT_THAT(written, testing::HasSubstr("DisplayMode=-1\n"));
}

TEST_F(SettingsStore, SystemColoursAreWrittenAsTheirColour) {
    QPalette palette = QApplication::palette();
    // An unusual colour, so that a match below can only come from this palette entry.
    palette.setColor(QPalette::Base, QColor(9, 8, 7));
    QApplication::setPalette(palette);
    SettingData settings;
    settings.BkColor = TColor(TColor::SysWindow);
    {
        MReg reg(SettingsKeyPath);
        WriteCloseSettings(reg, FramePosition{}, settings, "");
    }
    MReg reg(SettingsKeyPath);
    // The number stored is the resolved colour, not the marker for a system colour. With red in
    // the lowest byte, 9, 8, 7 is 0x00070809.
    EXPECT_EQ(reg.ReadNumber("BkColor"), TColor(9, 8, 7).GetValue());
}

TEST_F(SettingsStore, AKeyThatCannotBeOpenedSaysSoAndLeavesTheDefaults) {
    // The maker's folder is a file, so the settings folder cannot be made.
    WriteBytes(std::string(std::getenv("XDG_CONFIG_HOME")) + "/Quorvanstead", "in the way");
    // A failure is shown once per run, so an earlier failure in this process could keep this one
    // silent without a new run.
    MReg::BeginRun();
    FramePosition position{1, 1};
    SettingData settings;
    {
        MReg reg(SettingsKeyPath);
        ReadStartSettings(reg, position, settings);
        // Reading text from a key that failed to open gives an empty string and adds no second
        // box, as the count below shows.
        EXPECT_EQ(reg.ReadText("List"), "");
    }
    // Fatal, because the lines below index Shown[0].
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text, "レジストリのオープン失敗");
    EXPECT_EQ(Boxes.Shown[0].Caption, "Registory Class");
    EXPECT_EQ(Boxes.Shown[0].Style, MB_OK);
    EXPECT_EQ(Boxes.Shown[0].Owner, nullptr);
    EXPECT_THAT(Boxes.Shown[0].Detail, testing::HasSubstr(ConfigFile()));
    EXPECT_THAT(Boxes.Shown[0].Detail, testing::HasSubstr("読み込めません"));
    EXPECT_THAT(Boxes.Shown[0].Detail, testing::HasSubstr("Not a directory"));
    EXPECT_EQ(settings.BkColor.GetValue(), 0x8080u);
    EXPECT_EQ(settings.DisplayMode, 1u);
    EXPECT_EQ(position.Left, 0);
}

// The player opens the key at each use, three times as it starts and twice as it closes: the
// user hears of a file that cannot be used once as it starts and once as it closes.
TEST_F(SettingsStore, AFailingFileIsToldOnceAtStartAndOnceAtClose) {
    std::filesystem::create_directories(std::filesystem::path(ConfigFile()).parent_path());
    // The length is given because the bytes contain zeros: 8 bytes, then 4 more starting with
    // three zeros, then the 4 letters make 16. Without it the string would end at the first zero,
    // after 8 bytes.
    const std::string binary("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    WriteBytes(ConfigFile(), binary);
    // The second round shows that BeginRun makes the failure heard again. The boxes are cleared
    // each time so that the counts are per run.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Boxes.Shown.clear();
        MReg::BeginRun();
        for (int use = 0; use < 3; ++use) {
            MReg reg(SettingsKeyPath);
            EXPECT_EQ(reg.ReadNumber("Xpos"), 0u);
        }
        ASSERT_EQ(Boxes.Shown.size(), 1u);
        EXPECT_THAT(Boxes.Shown[0].Detail, testing::HasSubstr(ConfigFile()));
        EXPECT_THAT(Boxes.Shown[0].Detail, testing::HasSubstr("not a settings file"));
        // Writing is reported apart from reading: three failed reads gave one box, and two failed
        // writes add just one more.
        for (int use = 0; use < 2; ++use) {
            MReg reg(SettingsKeyPath);
            EXPECT_FALSE(reg.WriteNumber("Xpos", 10));
        }
        ASSERT_EQ(Boxes.Shown.size(), 2u);
        EXPECT_EQ(Boxes.Shown[1].Text, "レジストリのオープン失敗");
        EXPECT_EQ(Boxes.Shown[1].Caption, "Registory Class");
        EXPECT_THAT(Boxes.Shown[1].Detail, testing::HasSubstr(ConfigFile()));
        EXPECT_THAT(Boxes.Shown[1].Detail, testing::HasSubstr("書き込めません"));
        EXPECT_EQ(ReadBytes(ConfigFile()), binary) << "the foreign file is left as it is";
    }
}

TEST_F(SettingsStore, AReadOnlyFolderIsToldWhenTheSettingsCannotBeSaved) {
    const std::filesystem::path folder = std::filesystem::path(ConfigFile()).parent_path();
    {
        // Makes the folder and a file holding AutoStart=1 while the folder can still be written.
        MReg reg(SettingsKeyPath);
        reg.WriteNumber("AutoStart", 1);
    }
    MReg::BeginRun();
    // Read and search without write: the file in it can still be opened, but no file can be
    // created, renamed or removed there.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_exec);
    {
        // Root is not held back by folder permissions, so the writes below can fail only while
        // that privilege is out of play.
        NoFileOverride asAUser;
        {
            MReg reg(SettingsKeyPath);
            EXPECT_EQ(reg.ReadNumber("AutoStart"), 1u);
        }
        EXPECT_TRUE(Boxes.Shown.empty()) << "reading works";
        {
            MReg reg(SettingsKeyPath);
            reg.WriteNumber("AutoStart", 0);
        }
        {
            // A second failed save in the same run; the single box expected below covers both.
            MReg reg(SettingsKeyPath);
            reg.WriteNumber("Mode", 1);
        }
    }
    // Put back before the assertions, because a failing ASSERT leaves the test at once and the
    // folder would stay read-only for whatever runs next.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text, "レジストリのオープン失敗");
    EXPECT_THAT(Boxes.Shown[0].Detail, testing::HasSubstr(ConfigFile()));
    EXPECT_THAT(Boxes.Shown[0].Detail, testing::HasSubstr("Permission denied"));
    // The refused write of 0 must not have touched the earlier 1.
    EXPECT_THAT(ReadBytes(ConfigFile()), testing::HasSubstr("AutoStart=1"))
        << "the old file stays whole";
}

} // namespace
