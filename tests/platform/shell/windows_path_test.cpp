// Songs of lists made on Windows, found on this system: through the user's folder mappings,
// then by the longest trailing part of the path under the list's own folder.
#include "files.h"
#include "platform/shell/windows_path.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// "曲\一.mid" and "音楽" in Shift-JIS, as a Windows program stores them.
const std::string SjisKyoku = "\x8B\xC8";
const std::string SjisIchi = "\x88\xEA";
const std::string SjisOngaku = "\x89\xB9\x8A\x79";

class WindowsPaths : public testing::Test {
protected:
    std::string Make(const std::string& name) { return TouchFile(Dir, name); }
    std::string Locate(const std::string& path, const std::vector<FolderMapping>& mappings = {}) {
        return LocateSongFile(path, ListFile, mappings);
    }

    TempDir Dir;
    std::string ListFile = Dir.File("lists/list.mdd");
};

TEST_F(WindowsPaths, AreFoundUnderTheListsFolderByTheirLongestExistingTail) {
    const std::string deep = Make("lists/曲/一.mid");
    const std::string flat = Make("lists/二.mid");
    EXPECT_EQ(Locate("C:\\Users\\me\\Music\\曲\\一.mid"), deep);
    EXPECT_EQ(Locate("C:\\Users\\me\\Music\\" + SjisKyoku + "\\" + SjisIchi + ".mid"), deep)
        << "Shift-JIS names compare as text";
    EXPECT_EQ(Locate("C:\\Users\\me\\Music\\曲\\二.mid"), flat) << "then the name alone";
    EXPECT_EQ(Locate("\\\\server\\share\\曲\\一.mid"), deep);
}

TEST_F(WindowsPaths, MatchEveryPartWithoutRegardToCase) {
    const std::string song = Make("lists/Album/Track 01.MID");
    EXPECT_EQ(Locate("D:\\MUSIC\\album\\track 01.mid"), song);
    const std::string accented = Make("lists/Ärger/Élan.mid");
    EXPECT_EQ(Locate("D:\\ärger\\élan.MID"), accented);
}

// Folders that differ only in case, as a copy from Windows onto this system can leave them:
// each is looked in, whichever case the list spells.
TEST_F(WindowsPaths, AreFoundInEitherOfTwoFoldersThatDifferInCase) {
    const std::string upper = Make("lists/MIDI/a.mid");
    const std::string lower = Make("lists/midi/b.mid");
    const std::string deep = Make("lists/Midi/Album/c.mid");
    for (const std::string folder : {"MIDI", "midi", "Midi", "mIdI"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(Locate("C:\\Music\\" + folder + "\\a.mid"), upper);
        EXPECT_EQ(Locate("C:\\Music\\" + folder + "\\b.mid"), lower);
        EXPECT_EQ(Locate("C:\\Music\\" + folder + "\\ALBUM\\C.MID"), deep);
    }
    const std::string mapped = Make("home/Songs/d.mid");
    Make("home/SONGS/other.mid");
    EXPECT_EQ(Locate("E:\\x\\songs\\d.mid", {{"E:\\x", Dir.File("home")}}), mapped);
}

TEST_F(WindowsPaths, MappedFoldersComeFirst) {
    const std::string mapped = Make("home/music/曲/一.mid");
    Make("lists/一.mid"); // beside the list too: the mapping wins
    const std::vector<FolderMapping> mappings = {
        {"E:\\Other", Dir.File("nowhere")},
        {"c:/users/ME/music", Dir.File("home/music/")},
    };
    EXPECT_EQ(Locate("C:\\Users\\me\\Music\\曲\\一.mid", mappings), mapped);
    EXPECT_EQ(Locate("C:\\Users\\me\\Music\\" + SjisKyoku + "\\" + SjisIchi + ".mid", mappings),
              mapped);
    // A mapping that covers the path but holds no such file gives way to the list's folder.
    const std::string beside = Make("lists/三.mid");
    EXPECT_EQ(Locate("C:\\Users\\me\\Music\\三.mid", mappings), beside);
}

TEST_F(WindowsPaths, AMappingMatchesWholeFolderNamesOnly) {
    Make("home/music/song.mid");
    const std::vector<FolderMapping> mappings = {{"C:\\Mus", Dir.File("home/music")}};
    EXPECT_EQ(Locate("C:\\Music\\song.mid", mappings), "C:\\Music\\song.mid");
}

TEST_F(WindowsPaths, ThatAreFoundNowhereStayAsTheyAre) {
    Make("lists/曲/一.mid");
    for (const std::string& path :
         {std::string("C:\\Users\\me\\Music\\曲\\無い.mid"),
          "C:\\Users\\me\\Music\\" + SjisOngaku + "\\x.mid", std::string("C:\\曲"),
          std::string("C:\\Music\\..\\..\\secret.mid")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Locate(path), path);
    }
}

TEST_F(WindowsPaths, AFolderIsNotASongAndASongIsNotAFolder) {
    Make("lists/一.mid/inside.mid");
    Make("lists/曲");
    EXPECT_EQ(Locate("C:\\一.mid"), "C:\\一.mid");
    EXPECT_EQ(Locate("C:\\曲\\x.mid"), "C:\\曲\\x.mid");
}

TEST_F(WindowsPaths, PathsOfThisSystemAreLeftAlone) {
    const std::string song = Make("lists/一.mid");
    EXPECT_EQ(Locate(song), song);
    EXPECT_EQ(Locate("/no/such/一.mid"), "/no/such/一.mid");
}

} // namespace
