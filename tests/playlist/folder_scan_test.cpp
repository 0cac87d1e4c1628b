// The folder scan on its own, and the shell's wildcard matching it relies on.
#include "files.h"
#include "platform/shell/file_attributes.h"
#include "platform/shell/file_name.h"
#include "platform/shell/wildcard.h"
#include "playlist/folder_scan.h"
#include "unreadable_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The pattern must cover the whole name, so "song.mid.txt" fails "*.mid". In "a.mid.mid" the star
// has to run past the first ".mid" and take "a.mid". A "?" needs exactly one character, and "*.*"
// needs a real dot.
TEST(Wildcard, MatchesAsTheShellDoesWithoutRegardToCase) {
    struct Case {
        const char* Name;
        const char* Pattern;
        bool Matches;
    };
    const Case cases[] = {
        {"song.mid", "*.mid", true},   {"SONG.MID", "*.mid", true},
        {"Song.rMi", "*.rmi", true},   {".mid", "*.mid", true},
        {"song.midi", "*.mid", false}, {"song.mid.txt", "*.mid", false},
        {"song", "*.mid", false},      {"a.mid.mid", "*.mid", true},
        {"anything", "*.*", false},    {"any.thing", "*.*", true},
        {"abc", "a?c", true},          {"ac", "a?c", false},
        {"曲.MID", "*.mid", true},     {"", "*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(c.Name, c.Pattern), c.Matches) << c.Name << " " << c.Pattern;
}

// The result includes the dot, which keeps a name ending in a dot (".") apart from one with no
// extension (""). Only the part after the last slash is searched.
TEST(UpperExtension, RunsFromTheLastDotOfTheFileName) {
    EXPECT_EQ(UpperExtension("/music/Song.mid"), ".MID");
    EXPECT_EQ(UpperExtension("/music/song.mid.txt"), ".TXT");
    EXPECT_EQ(UpperExtension("/music/曲.rMi"), ".RMI");
    EXPECT_EQ(UpperExtension("/music.dir/song"), "") << "a folder's dot does not count";
    EXPECT_EQ(UpperExtension("song."), ".");
    EXPECT_EQ(UpperExtension(""), "");
}

TEST(FileAttributes, TellFoldersFilesAndPathsThatCannotBeRead) {
    TempDir dir;
    WriteBytes(dir.File("f"), "");
    // Links back to the folder itself. The attributes must be those of the target, so a linked
    // folder counts as a folder.
    fs::create_directory_symlink(dir.Path(), dir.File("link"));
    EXPECT_EQ(GetFileAttributes(dir.Path().c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributes(dir.File("link").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributes(dir.File("f").c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributes(dir.File("none").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Drives FolderScan with two recording callbacks: one takes the songs, the other hears of folders
// that could not be read.
class Scan : public testing::Test {
protected:
    std::string Touch(const std::string& name) { return TouchFile(Dir, name); }
    // The number of songs accepted before the callback reports a full list. Both vectors keep
    // their contents between runs, so songs from an earlier Run use up room as well.
    AddResult Run(const std::string& folder, std::size_t room = 1000) {
        FolderScan scan(
            [this, room](const char* path) {
                if (Added.size() >= room)
                    return AddResult::ListFull;
                Added.push_back(path);
                return AddResult::Added;
            },
            [this](const char* path) { Unreadable.push_back(path); });
        return scan.Scan(folder);
    }
    TempDir Dir;
    std::vector<std::string> Added;
    std::vector<std::string> Unreadable;
};

// With room for one of four songs, the second one offered gets ListFull. That result must come
// back unchanged through the nested folders to the caller, or the scan would go on with their
// siblings.
TEST_F(Scan, AFullListUnwindsAtOnceThroughEveryLevel) {
    Touch("t/a/b/1.mid");
    Touch("t/a/b/2.mid");
    Touch("t/a/3.mid");
    Touch("t/4.rmi");
    EXPECT_EQ(Run(Dir.File("t"), 1), AddResult::ListFull);
    EXPECT_EQ(Added.size(), 1u);
}

TEST_F(Scan, AFolderThatCannotBeListedIsToldOfOnceAndTheRestGoesOn) {
    // When the starting folder itself cannot be listed, that is the scan's result, besides the
    // call to the second callback.
    EXPECT_EQ(Run(Dir.File("missing")), AddResult::Unreadable);
    EXPECT_EQ(Unreadable, std::vector<std::string>{Dir.File("missing")});
    // Clears the report about the missing folder, since the next Run appends to the same vector.
    Unreadable.clear();
    const std::string song = Touch("t/ok.mid");
    Touch("t/locked/hidden.mid");
    {
        // The folder is locked only for this block, after its song has been created in it.
        const UnreadableFolder locked(Dir.File("t/locked"));
        // An unreadable subfolder is reported but does not become the result, unlike an unreadable
        // starting folder.
        EXPECT_EQ(Run(Dir.File("t")), AddResult::Added);
    }
    EXPECT_EQ(Unreadable, std::vector<std::string>{Dir.File("t/locked")});
    EXPECT_EQ(Added, std::vector<std::string>{song});
}

TEST_F(Scan, ABrokenLinkNamedLikeASongIsAddedAsTheShellListsIt) {
    fs::create_directories(Dir.File("t"));
    // The target is never created. The link is judged by its own name, and the path added is the
    // link's, not the target's.
    fs::create_symlink(Dir.File("nowhere"), Dir.File("t/broken.mid"));
    EXPECT_EQ(Run(Dir.File("t")), AddResult::Added);
    EXPECT_EQ(Added, std::vector<std::string>{Dir.File("t/broken.mid")});
}

} // namespace
