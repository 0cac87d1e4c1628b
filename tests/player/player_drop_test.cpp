// Dropping files on the player: one play list replaces the list and starts it; anything else
// is refused with a message and changes nothing.
#include "drop_files.h"
#include "hostile_paths.h"
#include "player_fixture.h"
#include "recorded_messages.h"

#include <filesystem>

namespace {

using Ids = TSonavertDlgClient;

class PlayerDrop : public PlayerTest {
protected:
    void Drop(const std::vector<std::string>& paths) { EXPECT_TRUE(DropFiles(Player(), paths)); }

    // A second list, "Jazz", of two songs other than the first list's.
    std::string OtherList(const std::string& name) {
        PlayListData list;
        list.SetTitle("Jazz");
        list.Add(Song("jazz0.mid", "jazz 0").c_str());
        list.Add(Song("jazz1.mid", "jazz 1").c_str());
        const std::string path = Dir.File(name);
        std::strcpy(list.FileName, path.c_str());
        EXPECT_TRUE(list.Save());
        return path;
    }
};

TEST_F(PlayerDrop, APlayListInAnyLetterCaseReplacesTheListAndPlays) {
    MakeList(3);
    Start();
    Press(Ids::IdPlay);
    Notify();
    Service.Take();
    const std::string jazz = OtherList("jazz.Mdd");
    Drop({jazz});
    const std::vector<std::string> calls = Service.Take();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "close 8");
    EXPECT_EQ(calls[1], "open sequencer " + Dir.File("jazz0.mid"));
    EXPECT_STREQ(App->CurrentList->FileName, jazz.c_str());
    EXPECT_EQ(Frame().GetCaption(), "Jazz [Sonavert]");
    EXPECT_EQ(Player().History->Count, 1) << "the history starts anew";
    EXPECT_TRUE(Boxes.Shown.empty());
}

struct RefusedCase {
    const char* Name;
    std::vector<std::string> Files;
    const char* Text;
    bool CaptionIsPath;
};

class PlayerDropRefused : public PlayerDrop, public testing::WithParamInterface<RefusedCase> {};

TEST_P(PlayerDropRefused, ChangesNothing) {
    const RefusedCase& c = GetParam();
    MakeList(2);
    Start();
    Press(Ids::IdPlay);
    Service.Take();
    PlayListData* before = App->CurrentList.get();
    std::vector<std::string> paths;
    for (const std::string& name : c.Files) {
        paths.push_back(Dir.File(name));
        WriteBytes(paths.back(), "x");
    }
    ASSERT_EQ(paths[0].size() >= 260, std::string(c.Name) == "PathTooLong");
    Drop(paths);
    EXPECT_TRUE(Service.Take().empty()) << "the song plays on";
    EXPECT_EQ(App->CurrentList.get(), before);
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text, c.Text);
    EXPECT_EQ(Boxes.Shown[0].Caption, c.CaptionIsPath ? paths[0] : std::string("Sonavert"));
    EXPECT_EQ(Boxes.Shown[0].Style, MB_ICONWARNING);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerDropRefused,
    testing::Values(
        RefusedCase{"TwoFiles", {"a.mdd", "b.mdd"}, "複数のファイルはドロップできません", false},
        RefusedCase{
            "MidiFile", {"song.mid"}, "ドロップされたファイルはMDDファイルではありません", true},
        RefusedCase{
            "NoExtension", {"mdd"}, "ドロップされたファイルはMDDファイルではありません", true},
        // Over 259 bytes with the test's folder in front; cut short it would name another list.
        RefusedCase{
            "PathTooLong", {std::string(230, 'l') + ".mdd"}, "ファイルのパスが長すぎます。", true}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST_F(PlayerDrop, AnUnreadableListLeavesAnEmptyListWithItsName) {
    MakeList(2);
    Start();
    const std::string broken = Dir.File("folder.mdd");
    std::filesystem::create_directory(broken);
    Drop({broken});
    EXPECT_STREQ(App->CurrentList->FileName, broken.c_str());
    EXPECT_EQ(App->CurrentList->Count, 0u);
    EXPECT_FALSE(Player().Midi->IsOpen);
    EXPECT_TRUE(Enabled(Ids::IdPlay));
}

// A list that is no list (a pipe, a device, a folder, a huge file, a link loop), dropped or
// opened from the media controls (the same OpenList): refused at once, with at most one
// message naming it, and the player ready for the next.
TEST_F(PlayerDrop, AHostileListIsRefusedAtOnceWithOneMessage) {
    RecordedMessages messages;
    MakeList(2);
    Start();
    for (const HostilePath& path : MakeHostilePaths(Dir, ".mdd", 2LL << 30)) {
        SCOPED_TRACE(path.Kind);
        messages.Shown.clear();
        Drop({path.Path});
        EXPECT_EQ(App->CurrentList->Count, 0u);
        EXPECT_FALSE(Player().Midi->IsOpen);
        EXPECT_TRUE(Enabled(Ids::IdPlay));
        EXPECT_LE(messages.Shown.size(), 1u);
        if (!messages.Shown.empty()) {
            EXPECT_EQ(messages.Shown[0].Caption, path.Path);
        }
        Player().OpenList(path.Path.c_str());
        EXPECT_EQ(App->CurrentList->Count, 0u);
    }
}

} // namespace
