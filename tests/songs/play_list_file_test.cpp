// The .mdd file: its bytes, what loading makes of odd files, and writes that must not lose
// the list already on disk.
#include "files.h"
#include "hostile_paths.h"
#include "recorded_messages.h"
#include "res/texts.h"
#include "songs/play_list_data.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Expected bytes are put together by hand here and compared with what PlayListData writes, or
// written to disk for it to load, so the class is not checked against its own output alone. A
// shared fixture gives each test a temporary directory, a recorder of the messages shown and a
// list path; the fixtures built on it add a table of cases or an old file with a new list to save.
// A test copies the path into FileName before it saves or loads, or hands it to the constructor,
// which loads at once. Tests that loop over cases clear the recorded messages in each round, since
// the recorder lasts for the whole test.
const std::string Header = "Sonavert(\x89\xBC\x8F\xCC) ver0.1 bata";
// Ends each field, the last one included. It is joined on as a string of its own because a hex
// escape takes in every hex digit after it: "\x020987873" would be read as one escape.
const std::string T = "\x02";

// The bytes of a file as the writer makes them, with the count field given as text.
std::string FileBytes(const std::string& title, const std::string& count,
                      const std::vector<std::string>& paths, const std::string& marks = "0987873") {
    // The marks field comes twice, then title, count and paths. The count is text apart from
    // paths.size(), so a case can let the two disagree: "3" with one path is a file that promises
    // more than it holds.
    std::string bytes = Header + T + marks + T + marks + T + title + T + count + T;
    for (const std::string& path : paths)
        bytes += path + T;
    return bytes;
}

// Looks at the slots below Count and no further, so a slot the count claims but the file does not
// fill shows up as an empty string.
std::vector<std::string> Paths(PlayListData& list) {
    std::vector<std::string> paths;
    for (std::uint32_t i = 0; i < list.Count; ++i)
        paths.emplace_back(list.GetPath(static_cast<int>(i)));
    return paths;
}

class PlayListFile : public testing::Test {
protected:
    TempDir Dir;
    RecordedMessages Messages;
    // Built from Dir, so it has to stay declared after it: members are initialized in the order of
    // their declaration.
    std::string ListPath = Dir.File("list.mdd");
};

TEST_F(PlayListFile, EmptyListIsWrittenByteForByte) {
    PlayListData list;
    std::strcpy(list.FileName, ListPath.c_str());
    ASSERT_TRUE(list.Save());
    // The empty title leaves two terminators side by side, and the count "0" is the last field,
    // with no path after it.
    EXPECT_EQ(ReadBytes(ListPath), Header + T + "0987873" + T + "0987873" + T + T + "0" + T);
    EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(PlayListFile, SongsAreWrittenInOrderAfterTitleAndCount) {
    PlayListData list;
    std::strcpy(list.FileName, ListPath.c_str());
    list.SetTitle("Rock");
    list.Add("/music/a.mid");
    list.Add("/music/b.mid");
    ASSERT_TRUE(list.Write());
    EXPECT_EQ(ReadBytes(ListPath), FileBytes("Rock", "2", {"/music/a.mid", "/music/b.mid"}));
}

TEST_F(PlayListFile, WriteThenLoadGivesTheSameList) {
    PlayListData list;
    std::strcpy(list.FileName, ListPath.c_str());
    const std::string title = std::string(254, 'T');
    // The longest path stands between shorter ones: if it were cut, or ran over its slot, the path
    // after it would show that too. The title of 254 bytes is likewise the longest that loads
    // uncut.
    const std::string longest = "/" + std::string(258, 'p'); // a path of exactly 259 bytes
    list.SetTitle(title.c_str());
    const std::vector<std::string> paths = {"/music/曲.mid", longest, "/music/after.mid",
                                            "/music/last.rmi"};
    for (const std::string& path : paths)
        list.Add(path.c_str());
    ASSERT_TRUE(list.Write());

    // The second object shares nothing with the first but the file, so what it holds must have
    // come from the disk.
    PlayListData loaded(ListPath.c_str());
    EXPECT_EQ(loaded.GetTitle(), title);
    EXPECT_EQ(Paths(loaded), paths);
    EXPECT_STREQ(loaded.FileName, ListPath.c_str());
}

struct LoadCase {
    const char* Name;
    std::string Bytes;
    std::string Title;
    // What Paths() gives after the load, empty slots included, and not simply the paths written
    // into Bytes.
    std::vector<std::string> Songs;
    bool TooMany = false;        // the count is over the capacity: the user is told once
    std::uint32_t NotLoaded = 0; // the songs the file holds past the capacity
};

// PlayListFile already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class PlayListLoad : public PlayListFile, public testing::WithParamInterface<LoadCase> {};

TEST_P(PlayListLoad, ReadsWhatTheFileHolds) {
    const LoadCase& c = GetParam();
    WriteBytes(ListPath, c.Bytes);
    PlayListData list;
    std::strcpy(list.FileName, ListPath.c_str());
    // True for every case in the table: an odd count, a cut field or a missing last terminator is
    // read as far as it goes, not refused.
    EXPECT_TRUE(list.Load());
    EXPECT_EQ(list.GetTitle(), c.Title);
    EXPECT_EQ(Paths(list), c.Songs);
    EXPECT_EQ(list.SongsNotLoaded, c.NotLoaded);
    EXPECT_STREQ(list.FileName, ListPath.c_str());
    if (!c.TooMany) {
        EXPECT_TRUE(Messages.Shown.empty());
        return;
    }
    // An ASSERT, since the lines below index the first message and must not run when there is
    // none.
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Text, "演奏リストに入る曲は512曲までです。最初の512曲を読み込み、"
                                      "残りの曲は読み込んでいません");
    EXPECT_EQ(Messages.Shown[0].Caption, "Sonavert");
    EXPECT_EQ(Messages.Shown[0].Icon, SongMessageIcon::Warning);
}

// Each path carries its index, so a song skipped, doubled or moved shows up in the comparison.
std::vector<std::string> Numbered(int n) {
    std::vector<std::string> paths;
    for (int i = 0; i < n; ++i)
        paths.push_back("/m/" + std::to_string(i) + ".mid");
    return paths;
}

// The letter changes exactly at the limit of 259 bytes: a "b" in the loaded path means the cut
// came too late, fewer than 259 "a" that it came too early.
const std::string Long300 = std::string(259, 'a') + std::string(41, 'b');

// The count is read as a leading number: "2xyz" gives 2 and leaves "/c" unread, " \t+2" gives 2,
// "abc" and "-2" give an empty list. A count over 512 is cut to 512, and the songs not loaded are
// counted from the file, not from the count field: 600 claimed with 600 paths leaves 88, but 600
// claimed with 520 paths leaves 8. A count of exactly 512 brings no message.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayListLoad,
    testing::Values(
        LoadCase{"CountAboveSongs", FileBytes("t", "3", {"/m/a.mid"}), "t", {"/m/a.mid", "", ""}},
        LoadCase{"OtherMarks", FileBytes("t", "1", {"/m/a.mid"}, "0000000"), "t", {"/m/a.mid"}},
        LoadCase{"CountWithLetters", FileBytes("t", "2xyz", {"/a", "/b", "/c"}), "t", {"/a", "/b"}},
        LoadCase{"CountWithoutDigits", FileBytes("t", "abc", {"/a"}), "t", {}},
        LoadCase{"CountWithSpaceAndPlus", FileBytes("t", " \t+2", {"/a", "/b"}), "t", {"/a", "/b"}},
        LoadCase{"NegativeCount", FileBytes("t", "-2", {"/a", "/b"}), "t", {}},
        LoadCase{"CountAboveCapacity", FileBytes("t", "600", Numbered(600)), "t", Numbered(512),
                 true, 88},
        LoadCase{"CountAboveWhatTheFileHolds", FileBytes("t", "600", Numbered(520)), "t",
                 Numbered(512), true, 8},
        LoadCase{"CountAtCapacity", FileBytes("t", "512", Numbered(512)), "t", Numbered(512)},
        LoadCase{"HugeCount", FileBytes("t", "99999999999999999999", Numbered(3)), "t",
                 [] {
                     // The count is too big for any integer type, yet ends as 512: three real
                     // songs and 509 empty slots. The message still comes, with NotLoaded at 0, as
                     // the file holds nothing past the capacity.
                     auto p = Numbered(3);
                     p.resize(512);
                     return p;
                 }(),
                 true},
        LoadCase{"LongFieldKeepsLaterFieldsInPlace",
                 FileBytes("t", "2", {Long300, "/m/next.mid"}),
                 "t",
                 {std::string(259, 'a'), "/m/next.mid"}},
        LoadCase{"LongTitleCut",
                 FileBytes(std::string(300, 'T'), "1", {"/a"}),
                 std::string(254, 'T'),
                 {"/a"}},
        LoadCase{"EndsWithoutTerminator",
                 Header + T + "m" + T + "m" + T + "t" + T + "1" + T + "/a",
                 "t",
                 {"/a"}}),
    [](const auto& test) { return std::string(test.param.Name); });

// A file that does not begin as a list is not one, whatever its name: it is refused, and the
// list keeps no name of it, so no save can write over it.
struct NotAListCase {
    // Becomes part of the test's name, so gtest wants it unique and made of letters and digits.
    const char* Name;
    std::string Bytes;
};

class PlayListNotAList : public PlayListFile, public testing::WithParamInterface<NotAListCase> {};

TEST_P(PlayListNotAList, IsRefusedWithAMessageAndNotKeptAsTheListsFile) {
    WriteBytes(ListPath, GetParam().Bytes);
    PlayListData list(ListPath.c_str());
    EXPECT_FALSE(list.Loaded);
    EXPECT_EQ(list.Count, 0u);
    EXPECT_STREQ(list.GetTitle(), "");
    // With the name gone, a later save of this object has no path that leads back to the refused
    // file.
    EXPECT_STREQ(list.FileName, "");
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Text,
              "このファイルは演奏リストファイル(MDDファイル)ではありません");
    EXPECT_EQ(Messages.Shown[0].Caption, ListPath);
    EXPECT_EQ(Messages.Shown[0].Icon, SongMessageIcon::Warning);
    // The static check has to agree with the load on every case.
    EXPECT_FALSE(PlayListData::IsListHeader(GetParam().Bytes));
    EXPECT_EQ(ReadBytes(ListPath), GetParam().Bytes);
}

// The MIDI bytes hold zeros, so their length of 26 is given; without it the string would end at
// the first zero. "HeaderWithoutTerminator" has the right text, but its first field runs on into
// the marks. The empty file is refused here as a list to load, though a save may write over one.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayListNotAList,
    testing::Values(
        NotAListCase{"Empty", ""},
        NotAListCase{"Midi",
                     std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0MTrk\0\0\0\x04\0\xFF\x2F\0", 26)},
        NotAListCase{"Text", "a list of my songs\n/music/a.mid\n"},
        NotAListCase{"OtherHeader",
                     "whatever" + T + "x" + T + "y" + T + "t" + T + "1" + T + "/a" + T},
        NotAListCase{"HeaderWithoutTerminator", Header + "0987873"},
        NotAListCase{"HeaderCutShort", Header.substr(0, 12)}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST(PlayListHeader, IsTheFixedFirstFieldOfEveryList) {
    PlayListData list;
    EXPECT_TRUE(PlayListData::IsListHeader(list.FileBytes()));
    EXPECT_TRUE(PlayListData::IsListHeader(Header + T));
    // The terminator belongs to the header field, which is why the bare Header is refused on the
    // next line. The last check differs in the case of one letter.
    EXPECT_EQ(PlayListData::HeaderField(), Header + T);
    EXPECT_FALSE(PlayListData::IsListHeader(Header));
    EXPECT_FALSE(PlayListData::IsListHeader("sonavert(\x89\xBC\x8F\xCC) ver0.1 bata\x02"));
}

TEST_F(PlayListFile, AFileThatCannotBeOpenedGivesAnEmptyListWithItsName) {
    PlayListData missing(Dir.File("missing.mdd").c_str());
    EXPECT_EQ(missing.Count, 0u);
    EXPECT_STREQ(missing.GetTitle(), "");
    // Unlike a refused file, a missing one leaves its name in the list, so a save can create it
    // there.
    EXPECT_EQ(missing.FileName, Dir.File("missing.mdd"));

    EXPECT_TRUE(Messages.Shown.empty());
}

// What stands where a list should be, but is no list: each is refused at once (a pipe is never
// waited on, /dev/zero never read), with one message that names it, and the list stays empty
// with its name.
TEST_F(PlayListFile, AHostilePathIsRefusedWithOneMessageNamingIt) {
    // 2LL << 30 is 2147483648; the same shift in a 32-bit int would overflow.
    const auto hostile = MakeHostilePaths(Dir, ".mdd", 2LL << 30);
    // Pins the number of kinds, so that one which could not be made does not drop out of the loop
    // unnoticed.
    ASSERT_EQ(hostile.size(), 6u);
    for (const HostilePath& path : hostile) {
        SCOPED_TRACE(path.Kind);
        Messages.Shown.clear();
        PlayListData list(path.Path.c_str());
        EXPECT_EQ(list.Count, 0u);
        EXPECT_EQ(list.FileName, path.Path);
        const std::string kind = path.Kind;
        if (kind == "symbolic-link loop") {
            EXPECT_TRUE(Messages.Shown.empty()); // cannot be opened, as a missing file
            continue;
        }
        ASSERT_EQ(Messages.Shown.size(), 1u);
        EXPECT_EQ(Messages.Shown[0].Caption, path.Path);
        // The oversized file is told apart by its size; the other kinds that reach this line share
        // the text for what is not a regular file.
        EXPECT_EQ(Messages.Shown[0].Text,
                  kind == "oversized file" ? Texts::ListFileTooLarge : Texts::ListNotRegularFile);
        EXPECT_EQ(Messages.Shown[0].Icon, SongMessageIcon::Warning);
    }
}

// The biggest list there can be, 512 songs of the longest path, is far below the cap; a file
// of exactly the cap still loads.
TEST_F(PlayListFile, AListUpToTheCapLoads) {
    std::vector<std::string> paths(PlayListData::Capacity,
                                   "/" + std::string(PlayListData::MaxPath - 1, 'a'));
    std::string bytes = FileBytes("full", "512", paths);
    // Makes sure the resize below lengthens the bytes. If the full list were longer than the cap,
    // resize would cut songs off instead.
    ASSERT_LT(bytes.size(), PlayListData::MaxFileSize);
    // The padding is terminators, which read as empty fields after the 512th song. They bring no
    // message about too many songs, because the count field itself says 512.
    bytes.resize(PlayListData::MaxFileSize, '\x02');
    WriteBytes(ListPath, bytes);
    PlayListData list(ListPath.c_str());
    EXPECT_EQ(list.Count, PlayListData::Capacity);
    EXPECT_TRUE(Messages.Shown.empty());
    // One byte more tips it over: the same songs are now refused as a whole, not loaded in part.
    WriteBytes(ListPath, bytes + "x");
    PlayListData over(ListPath.c_str());
    EXPECT_EQ(over.Count, 0u);
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Text, Texts::ListFileTooLarge);
}

// A list whose write fails must leave the old file exactly as it was.
class PlayListWriteFailure : public PlayListFile {
protected:
    void SetUp() override {
        std::strcpy(List.FileName, ListPath.c_str());
        List.SetTitle("new");
        // Each path has at least 42 bytes, so the list needs more than 8400, well over the 1000
        // that the full-disk test allows.
        for (int i = 0; i < 200; ++i)
            List.Add(
                ("/music/a/rather/long/folder/name/song" + std::to_string(i) + ".mid").c_str());
        // The old file is a proper list. Otherwise the save would be refused for that reason and
        // never get to the failure under test.
        WriteBytes(ListPath, OldBytes);
    }

    void ExpectOldFileAndNothingBeside() {
        EXPECT_EQ(ReadBytes(ListPath), OldBytes);
        // Any other entry in the directory fails the test, so a temporary file from the broken
        // save is caught too.
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
            EXPECT_EQ(entry.path().string(), ListPath) << "left behind";
    }

    PlayListData List;
    const std::string OldBytes = FileBytes("old", "1", {"/music/old.mid"});
};

TEST_F(PlayListWriteFailure, AFullDiskKeepsTheOldFile) {
    bool written = true;
    {
        // The inner block ends the limit before the checks run, so it covers the write alone.
        FileSizeLimit limit(1000); // far less than the new list needs
        written = List.Write();
    }
    EXPECT_FALSE(written);
    ExpectOldFileAndNothingBeside();
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Text, "データファイルの保存に失敗しました\n" + ListPath +
                                          "\n理由: ファイルの大きさの上限を超えます");
    EXPECT_EQ(Messages.Shown[0].Caption, "ERROR");
    EXPECT_EQ(Messages.Shown[0].Icon, SongMessageIcon::Error);
}

TEST_F(PlayListWriteFailure, AFileThatCannotBeOpenedIsReported) {
    std::filesystem::create_directory(Dir.File("folder.mdd"));
    // Neither target can be opened: one lacks its parent folder, the other is a folder itself.
    // Both give a warning with the caption "File error", whereas a write that breaks off gives an
    // error with "ERROR".
    for (const auto& [target, reason] :
         {std::pair{Dir.File("no/such/folder/list.mdd"), "フォルダーがありません"},
          std::pair{Dir.File("folder.mdd"), "通常のファイルではありません"}}) {
        SCOPED_TRACE(target);
        Messages.Shown.clear();
        std::strcpy(List.FileName, target.c_str());
        EXPECT_FALSE(List.Write());
        ASSERT_EQ(Messages.Shown.size(), 1u);
        EXPECT_EQ(Messages.Shown[0].Text,
                  "データファイルが開けません\n" + target + "\n理由: " + reason);
        EXPECT_EQ(Messages.Shown[0].Caption, "File error");
        EXPECT_EQ(Messages.Shown[0].Icon, SongMessageIcon::Warning);
    }
    // Compared directly, since folder.mdd now stands beside the list and
    // ExpectOldFileAndNothingBeside would take it for a leftover.
    EXPECT_EQ(ReadBytes(ListPath), OldBytes);
}

TEST_F(PlayListFile, ReplacingAFileKeepsItsModeAndItsLink) {
    const std::string real = Dir.File("real.mdd");
    const std::string link = Dir.File("link.mdd");
    WriteBytes(real, FileBytes("old", "0", {}));
    chmod(real.c_str(), 0640);
    std::filesystem::create_symlink(real, link);

    PlayListData list;
    // The save goes through the link. A rename onto the link's own name would put a plain file in
    // its place and leave real.mdd with the old list.
    std::strcpy(list.FileName, link.c_str());
    list.SetTitle("linked");
    ASSERT_TRUE(list.Write());

    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), FileBytes("linked", "0", {}));
    struct stat info {};
    ASSERT_EQ(stat(real.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// A file that is not a list is never written over, whatever its name; an empty one holds
// nothing to lose.
TEST_F(PlayListFile, ASaveNeverWritesOverAFileThatIsNotAList) {
    // The length is given because the header holds zero bytes: 4 for the tag, 4 for the length
    // field and 6 of data make 14.
    const std::string song = std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14);
    for (const std::string& bytes : {song, std::string("notes\n")}) {
        SCOPED_TRACE(bytes);
        Messages.Shown.clear();
        WriteBytes(ListPath, bytes);
        PlayListData list;
        std::strcpy(list.FileName, ListPath.c_str());
        list.Add("/music/a.mid");
        EXPECT_FALSE(list.Save());
        EXPECT_EQ(ReadBytes(ListPath), bytes);
        ASSERT_EQ(Messages.Shown.size(), 1u);
        EXPECT_EQ(Messages.Shown[0].Text,
                  "このファイルは演奏リストファイル(MDDファイル)ではないため、上書きしません\n" +
                      ListPath);
    }
    // The same path and the same kind of save as above; just the bytes found there differ, and now
    // the save goes through.
    WriteBytes(ListPath, "");
    PlayListData list;
    std::strcpy(list.FileName, ListPath.c_str());
    EXPECT_TRUE(list.Save());
    EXPECT_EQ(ReadBytes(ListPath), list.FileBytes());
}

} // namespace
