// Songs that cannot be played are passed over: the songs that can play play in their order,
// Next and Prev always move, a list where nothing plays stops after one pass with one
// message, and Random order never draws the same broken song twice in a row. The messages
// never hold the music: each run of broken songs gives one box that is not modal.
#include "player_fixture.h"
#include "res/texts.h"

#include <set>

namespace {

using Ids = TSonavertDlgClient;

struct SkipCase {
    const char* Name;
    std::set<int> Broken;
    std::vector<int> Played; // the songs that play, in order
    std::size_t Boxes;       // one per run of broken songs
};

class SkipSongs : public PlayerTest, public testing::WithParamInterface<SkipCase> {
protected:
    void Break(const std::set<int>& broken) {
        for (int i : broken)
            Service.Broken[Songs[static_cast<std::size_t>(i)]] = MCIERR_FILE_NOT_FOUND;
    }
    // The song open now, by its index in Songs; -1 with none.
    int Playing() {
        if (!Player().Midi->IsOpen)
            return -1;
        for (std::size_t i = 0; i < Songs.size(); ++i) {
            if (Songs[i] == Player().CurrentPath)
                return static_cast<int>(i);
        }
        return -2;
    }
};

TEST_P(SkipSongs, TheSongsThatCanPlayPlayInOrder) {
    const SkipCase& c = GetParam();
    MakeList(5);
    Break(c.Broken);
    Start();
    Press(Ids::IdPlay);
    std::vector<int> played;
    for (int guard = 0; guard < 10 && Player().Midi->IsOpen; ++guard) {
        played.push_back(Playing());
        Notify();
    }
    EXPECT_EQ(played, c.Played);
    EXPECT_FALSE(Player().Midi->IsOpen);
    EXPECT_TRUE(Enabled(Ids::IdPlay));
    EXPECT_EQ(DisplayText(), Texts::VersionText);
    const std::vector<int> opened = Started();
    EXPECT_EQ(opened.size(), 5u) << "each song tried once in the pass";
    ASSERT_EQ(Boxes.Shown.size(), c.Boxes);
    std::size_t named = 0;
    for (const MessageBoxRequest& box : Boxes.Shown) {
        EXPECT_TRUE(box.Modeless);
        EXPECT_EQ(box.Style & MB_ICONMASK, MB_ICONWARNING);
        for (int i : c.Broken) {
            const std::string& song = Songs[static_cast<std::size_t>(i)];
            if (box.Caption == song || box.Detail.find(song) != std::string::npos)
                ++named;
        }
    }
    EXPECT_EQ(named, c.Broken.size()) << "every broken song named once";
}

INSTANTIATE_TEST_SUITE_P(Lists, SkipSongs,
                         testing::Values(SkipCase{"First", {0}, {1, 2, 3, 4}, 1},
                                         SkipCase{"Middle", {2}, {0, 1, 3, 4}, 1},
                                         SkipCase{"Last", {4}, {0, 1, 2, 3}, 1},
                                         SkipCase{"ARunInTheMiddle", {1, 2, 3}, {0, 4}, 1},
                                         SkipCase{"TwoRuns", {0, 2, 3}, {1, 4}, 2},
                                         SkipCase{"All", {0, 1, 2, 3, 4}, {}, 1}),
                         [](const testing::TestParamInfo<SkipCase>& param) {
                             return param.param.Name;
                         });

TEST_F(SkipSongs, AListWhereNothingPlaysGivesOneJoinedMessagePerPass) {
    MakeList(3);
    Break({0, 1, 2});
    Start();
    Press(Ids::IdPlay);
    EXPECT_EQ(Started(), (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text, std::string("3") + Texts::SongsNotPlayed);
    EXPECT_EQ(Boxes.Shown[0].Caption, Texts::AppName);
    for (const std::string& song : Songs)
        EXPECT_NE(Boxes.Shown[0].Detail.find(song), std::string::npos) << song;
    EXPECT_NE(Boxes.Shown[0].Detail.find("error " + std::to_string(MCIERR_FILE_NOT_FOUND)),
              std::string::npos)
        << "with the reason";
    EXPECT_TRUE(Enabled(Ids::IdPlay));
    // Play again is one more pass and one more message, never a loop of them.
    Press(Ids::IdPlay);
    EXPECT_EQ(Started(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Boxes.Shown.size(), 2u);
    // Random order has no end of its own: it too stops once every song has failed.
    Press(Ids::IdPlayMode);
    ASSERT_TRUE(Player().RandomMode);
    Press(Ids::IdPlay);
    const std::vector<int> drawn = Started();
    EXPECT_EQ(std::set<int>(drawn.begin(), drawn.end()), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(drawn.size(), 3u) << "no broken song drawn twice";
    EXPECT_EQ(Boxes.Shown.size(), 3u);
    EXPECT_FALSE(Player().Midi->IsOpen);
}

TEST_F(SkipSongs, NextAndPrevAlwaysMove) {
    MakeList(4);
    Break({1});
    Start();
    Press(Ids::IdPlay);
    EXPECT_EQ(Playing(), 0);
    Press(Ids::IdNext);
    EXPECT_EQ(Playing(), 2) << "past the missing song";
    Press(Ids::IdNext);
    EXPECT_EQ(Playing(), 3);
    Press(Ids::IdPrev);
    EXPECT_EQ(Playing(), 2);
    Press(Ids::IdPrev);
    EXPECT_EQ(Playing(), 0) << "back over the song that never played";
    EXPECT_EQ(Boxes.Shown.size(), 1u);
    // A song the history holds that went missing meanwhile: Prev still moves on.
    Press(Ids::IdNext);
    Press(Ids::IdNext);
    ASSERT_EQ(Playing(), 3);
    Service.Broken[Songs[2]] = MCIERR_FILE_NOT_FOUND;
    Press(Ids::IdPrev);
    EXPECT_EQ(Playing(), 3) << "the song after the missing one";
    EXPECT_TRUE(Player().Midi->IsOpen);
}

TEST_F(SkipSongs, RandomOrderNeverDrawsABrokenSongTwiceInARow) {
    MakeList(4);
    Break({0, 2});
    StoreNumber("Mode", 1);
    Start();
    ASSERT_TRUE(Player().RandomMode);
    Press(Ids::IdPlay);
    std::vector<int> played;
    for (int i = 0; i < 80; ++i) {
        ASSERT_TRUE(Player().Midi->IsOpen) << "random order goes on";
        played.push_back(Playing());
        Notify();
    }
    const std::vector<int> opened = Started();
    for (std::size_t i = 1; i < opened.size(); ++i) {
        if (opened[i] == 0 || opened[i] == 2) {
            EXPECT_NE(opened[i], opened[i - 1]) << "at open " << i;
        }
    }
    EXPECT_EQ(std::set<int>(played.begin(), played.end()), (std::set<int>{1, 3}));
    // Only one song can play: it plays again and again rather than the player stopping.
    Press(Ids::IdStop);
    Service.Broken[Songs[3]] = MCIERR_FILE_NOT_FOUND;
    Press(Ids::IdPlay);
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(Playing(), 1);
        Notify();
    }
}

} // namespace
