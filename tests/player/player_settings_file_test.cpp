// The player on a settings file it cannot use: the user hears of it once as the player starts
// and once as it closes, with the file and the reason behind the details button, and the
// player works on with its settings for the run.
#include "player_fixture.h"

#include <QColor>
#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>

namespace {

using Ids = TSonavertDlgClient;

std::string ConfigFile() {
    return std::string(std::getenv("XDG_CONFIG_HOME")) + "/Quorvanstead/SONAV.conf";
}

TEST_F(PlayerTest, ABinarySettingsFileIsToldOnceAtStartAndOnceAtClose) {
    MakeList(2);
    std::filesystem::create_directories(std::filesystem::path(ConfigFile()).parent_path());
    const std::string binary("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    WriteBytes(ConfigFile(), binary);
    Start();
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text, "レジストリのオープン失敗");
    EXPECT_EQ(Boxes.Shown[0].Caption, "Registory Class");
    EXPECT_THAT(Boxes.Shown[0].Detail, testing::HasSubstr(ConfigFile()));

    // The run goes on with the defaults and what the user changes.
    Press(Ids::IdPlay);
    EXPECT_EQ(Started(), (std::vector<int>{0}));
    App->ChangeBkColor(TColor(0x00FF0000));
    EXPECT_EQ(Player().Display.BkColor, TColor(0x00FF0000));
    Press(Ids::IdPlayMode);
    EXPECT_TRUE(Player().RandomMode);
    EXPECT_EQ(Boxes.Shown.size(), 1u);

    EXPECT_TRUE(App->CanClose());
    Frame().Destroy();
    ASSERT_EQ(Boxes.Shown.size(), 2u);
    EXPECT_EQ(Boxes.Shown[1].Text, "レジストリのオープン失敗");
    EXPECT_EQ(Boxes.Shown[1].Caption, "Registory Class");
    EXPECT_THAT(Boxes.Shown[1].Detail, testing::HasSubstr(ConfigFile()));
    EXPECT_THAT(Boxes.Shown[1].Detail, testing::HasSubstr("書き込めません"));
    EXPECT_EQ(ReadBytes(ConfigFile()), binary);
}

} // namespace
