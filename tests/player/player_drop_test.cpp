// Dropping files on the player: one play list replaces the list and starts it; anything else
// is refused with a message and changes nothing.
#include "app/song_message_route.h"
#include "drop_files.h"
#include "hostile_paths.h"
#include "player_fixture.h"
#include "recorded_messages.h"
#include "songs/song_messages.h"

#include <filesystem>
#include <functional>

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

TEST_F(PlayerDrop, AListWhoseNameIsNotUtf8IsTakenByItsBytes) {
    MakeList(1);
    Start();
    const std::string jazz = OtherList("n\xff\xfe\x81 \x83\x57\x83\x83\x83\x59.mdd");
    Drop({jazz});
    EXPECT_STREQ(App->CurrentList->FileName, jazz.c_str());
    EXPECT_EQ(Frame().GetCaption(), "Jazz [Sonavert]");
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

// A list is a list by its bytes: a file named like one that is not, or not there, or a folder,
// is told and changes nothing; the song plays on, and no later save can write over it.
struct NotAListCase {
    const char* Name;
    std::function<std::string(const TempDir& dir)> Make;
    const char* Text;
};

class PlayerDropNotAList : public PlayerDrop, public testing::WithParamInterface<NotAListCase> {
protected:
    void SetUp() override {
        PlayerDrop::SetUp();
        RouteSongMessages();
    }
    void TearDown() override {
        SetSongMessageHandler(nullptr);
        PlayerDrop::TearDown();
    }
};

TEST_P(PlayerDropNotAList, IsToldAndTheListPlaysOn) {
    MakeList(2);
    Start();
    Press(Ids::IdPlay);
    Service.Take();
    PlayListData* before = App->CurrentList.get();
    const std::string path = GetParam().Make(Dir);
    const std::string bytes = std::filesystem::is_regular_file(path) ? ReadBytes(path) : "";
    Drop({path});
    EXPECT_TRUE(Service.Take().empty()) << "the song plays on";
    EXPECT_EQ(App->CurrentList.get(), before);
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text, GetParam().Text);
    EXPECT_EQ(Boxes.Shown[0].Caption, path);
    if (std::filesystem::is_regular_file(path)) {
        EXPECT_EQ(ReadBytes(path), bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerDropNotAList,
    testing::Values(NotAListCase{"MidiFileNamedMdd",
                                 [](const TempDir& dir) {
                                     const std::string path = dir.File("song.mdd");
                                     WriteBytes(
                                         path, std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14));
                                     return path;
                                 },
                                 "このファイルは演奏リストファイル(MDDファイル)ではありません"},
                    NotAListCase{"EmptyFile",
                                 [](const TempDir& dir) { return TouchFile(dir, "empty.mdd"); },
                                 "このファイルは演奏リストファイル(MDDファイル)ではありません"},
                    NotAListCase{"Missing", [](const TempDir& dir) { return dir.File("gone.mdd"); },
                                 "ファイルが見つかりません。"},
                    NotAListCase{"Folder",
                                 [](const TempDir& dir) {
                                     std::filesystem::create_directory(dir.File("folder.mdd"));
                                     return dir.File("folder.mdd");
                                 },
                                 "ファイルが見つかりません。"}),
    [](const auto& test) { return std::string(test.param.Name); });

// A list that is no list (a pipe, a device, a folder, a huge file, a link loop), dropped or
// opened from the media controls (the same OpenList): refused at once, with at most one
// message naming it, the list the player had kept, and the player ready for the next.
TEST_F(PlayerDrop, AHostileListIsRefusedAtOnceWithOneMessage) {
    RecordedMessages messages;
    MakeList(2);
    Start();
    const PlayListData* kept = App->CurrentList.get();
    for (const HostilePath& path : MakeHostilePaths(Dir, ".mdd", 2LL << 30)) {
        SCOPED_TRACE(path.Kind);
        messages.Shown.clear();
        Drop({path.Path});
        EXPECT_EQ(App->CurrentList.get(), kept);
        EXPECT_EQ(App->CurrentList->Count, 2u);
        EXPECT_FALSE(Player().Midi->IsOpen);
        EXPECT_TRUE(Enabled(Ids::IdPlay));
        EXPECT_LE(messages.Shown.size(), 1u);
        if (!messages.Shown.empty()) {
            EXPECT_EQ(messages.Shown[0].Caption, path.Path);
        }
        Player().OpenList(path.Path.c_str());
        EXPECT_EQ(App->CurrentList->Count, 2u);
    }
}

} // namespace
