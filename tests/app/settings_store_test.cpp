// The player's settings in the store: defaults, what close writes, and a key that fails.
#include "app/m_reg.h"
#include "app/setting_data.h"
#include "files.h"
#include "recorded_boxes.h"

#include <QApplication>
#include <QPalette>
#include <QSettings>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string ConfigFile() {
    return std::string(std::getenv("XDG_CONFIG_HOME")) + "/Quorvanstead/SONAV.conf";
}

class SettingsStore : public testing::Test {
protected:
    RecordedBoxes Boxes;
};

TEST_F(SettingsStore, FirstRunGivesTheDefaults) {
    FramePosition position{5, 5};
    SettingData settings;
    settings.AutoStart = true;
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
    EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(SettingsStore, CloseWritesTheTenValuesAndTheNextStartReadsThem) {
    SettingData settings;
    settings.BkColor = TColor(1, 2, 3);
    settings.TextColor = TColor(200, 100, 50);
    settings.DisplayMode = 3 | 0x10; // bits without a meaning are kept
    settings.ResetMode = true;
    settings.AutoStart = true;
    settings.NoStop = true;
    std::strcpy(settings.ResetFile, "/music/reset.mid");
    {
        MReg reg(SettingsKeyPath);
        WriteCloseSettings(reg, FramePosition{-40, 300}, settings, "/lists/曲.mdd");
    }
    QSettings ini(QString::fromStdString(ConfigFile()), QSettings::IniFormat);
    EXPECT_EQ(ini.allKeys().size(), 10);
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
}

struct StoredCase {
    const char* Name;
    const char* Ini;
    std::uint32_t BkColor;
    std::uint32_t DisplayMode;
    bool ResetMode;
    const char* ResetFile;
    bool ResetEnabled;
};

class StoredSettings : public SettingsStore, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredSettings, ReadAtStart) {
    const StoredCase& c = GetParam();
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

const std::string LongResetFile = "ResetFile=" + std::string(260, 'r') + "\nResetMode=1\n";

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
                   "/lower.mid", false}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST_F(SettingsStore, SystemColoursAreWrittenAsTheirColour) {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Base, QColor(9, 8, 7));
    QApplication::setPalette(palette);
    SettingData settings;
    settings.BkColor = TColor(TColor::SysWindow);
    {
        MReg reg(SettingsKeyPath);
        WriteCloseSettings(reg, FramePosition{}, settings, "");
    }
    MReg reg(SettingsKeyPath);
    EXPECT_EQ(reg.ReadNumber("BkColor"), TColor(9, 8, 7).GetValue());
}

TEST_F(SettingsStore, AKeyThatCannotBeOpenedSaysSoAndLeavesTheDefaults) {
    // The maker's folder is a file, so the settings folder cannot be made.
    WriteBytes(std::string(std::getenv("XDG_CONFIG_HOME")) + "/Quorvanstead", "in the way");
    FramePosition position{1, 1};
    SettingData settings;
    {
        MReg reg(SettingsKeyPath);
        ReadStartSettings(reg, position, settings);
        EXPECT_FALSE(reg.WriteNumber("Mode", 1));
        EXPECT_EQ(reg.ReadText("List"), "");
    }
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text, "レジストリのオープン失敗");
    EXPECT_EQ(Boxes.Shown[0].Caption, "Registory Class");
    EXPECT_EQ(Boxes.Shown[0].Style, MB_OK);
    EXPECT_EQ(Boxes.Shown[0].Owner, nullptr);
    EXPECT_EQ(settings.BkColor.GetValue(), 0x8080u);
    EXPECT_EQ(settings.DisplayMode, 1u);
    EXPECT_EQ(position.Left, 0);

    // Each use opens the key anew, so each one tells the user again.
    { MReg again(SettingsKeyPath); }
    EXPECT_EQ(Boxes.Shown.size(), 2u);
}

} // namespace
