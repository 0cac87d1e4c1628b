// Adding songs to the list: the Add command's file dialog, and files and folders dropped on
// the editor.
#include "editor_fixture.h"
#include "unreadable_folder.h"

#include <QStandardPaths>
#include <cctype>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class Adding : public EditorTest {
protected:
    std::string Touch(const std::string& name) { return TouchFile(Dir, name); }

    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : Boxes.Shown)
            texts.push_back(box.Text);
        return texts;
    }
};

TEST_F(Adding, DroppedMidiFilesAreAddedInOrderAndOthersWarnedOf) {
    MakeList("", {});
    const std::string one = Touch("one.MID"), notes = Touch("notes.txt"),
                      three = Touch("three.rmi");
    Boxes.Answers = {IDOK, IDCANCEL};
    Run([&] {
        Drop({one, notes, three});
        EXPECT_EQ(Shown(), (std::vector<std::string>{one, three}));
        EXPECT_TRUE(Enabled(Editor::IdSave));
        EXPECT_TRUE(Enabled(Editor::IdDelete)) << "even with nothing selected";
        EXPECT_FALSE(Enabled(Editor::IdMoveUp));
        Press(Editor::IdClose);
    });
    EXPECT_EQ(Songs(), (std::vector<std::string>{one, three}));
    ASSERT_EQ(Boxes.Shown.size(), 2u);
    EXPECT_EQ(Boxes.Shown[0].Text, "ドロップされたファイルはMIDIファイルではありません");
    EXPECT_EQ(Boxes.Shown[0].Caption, notes);
    EXPECT_EQ(Boxes.Shown[0].Style, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(Boxes.Shown[1].Text, "保存しますか？") << "added songs are changes";
}

struct NameCase {
    const char* Name;
    bool Accepted;
};

class DroppedNames : public Adding, public testing::WithParamInterface<NameCase> {};

TEST_P(DroppedNames, AreJudgedByTheirExtensionInAnyCase) {
    MakeList("", {});
    const std::string path = Touch(GetParam().Name);
    Run([&] { Drop({path}); });
    EXPECT_EQ(App->CurrentList->Count, GetParam().Accepted ? 1u : 0u);
    EXPECT_EQ(Boxes.Shown.size(), GetParam().Accepted ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Names, DroppedNames,
                         testing::Values(NameCase{"Song.Mid", true}, NameCase{"SONG.rMi", true},
                                         NameCase{"song.midi", false},
                                         NameCase{"song.mid.txt", false}, NameCase{"song", false},
                                         NameCase{"dotted.dir/song", false}),
                         [](const auto& test) {
                             std::string name = test.param.Name;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST_F(Adding, AFolderTreeGivesSubfoldersFirstThenItsSongsInOneOrder) {
    MakeList("", {});
    const std::string x = Touch("tree/sub/x.mid"), z = Touch("tree/z.mid"), y = Touch("tree/y.rmi"),
                      w = Touch("tree/sub/deeper/W.RMI");
    Touch("tree/readme.txt");
    Touch("tree/song.midi");
    fs::create_directories(Dir.File("tree/empty"));
    fs::create_directories(Dir.File("tree/folder.mid")); // a folder is no song
    Run([&] { Drop({Dir.File("tree")}); });
    EXPECT_EQ(Songs(), (std::vector<std::string>{w, x, y, z}));
    EXPECT_TRUE(Boxes.Shown.empty()) << "an empty folder shows nothing";
}

TEST_F(Adding, AnEmptyFolderAddsNothingAndMarksNothing) {
    MakeList("", {});
    fs::create_directories(Dir.File("empty"));
    Run([&] {
        Drop({Dir.File("empty")});
        EXPECT_FALSE(Enabled(Editor::IdSave));
        EXPECT_FALSE(Dialog->Modified);
    });
    EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(Adding, AFullListStopsTheDropAfterOneMessage) {
    std::vector<std::string> many;
    for (int i = 0; i < 510; ++i)
        many.push_back(Dir.File("old" + std::to_string(i) + ".mid"));
    MakeList("Many", many, Dir.File("many.mdd"));
    for (int i = 0; i < 5; ++i)
        Touch("five/s" + std::to_string(i) + ".mid");
    const std::string after = Touch("after.mid");
    const std::string notMidi = Touch("after.txt");
    Run([&] { Drop({Dir.File("five"), after, notMidi}); });
    EXPECT_EQ(App->CurrentList->Count, 512u);
    ASSERT_EQ(Boxes.Shown.size(), 1u) << "nothing after the full list is looked at";
    EXPECT_EQ(Boxes.Shown[0].Text, "これ以上ファイルを追加できません");
    EXPECT_EQ(Boxes.Shown[0].Caption, "Sonavert");
    EXPECT_EQ(Boxes.Shown[0].Style, MB_OK | MB_ICONINFORMATION);
    for (int i = 0; i < 510; ++i)
        ASSERT_EQ(Songs()[i], many[i]);
}

TEST_F(Adding, FoldersThatCannotBeListedAreToldOfAndTheDropGoesOn) {
    MakeList("", {});
    const std::string first = Touch("first.mid"), last = Touch("last.rmi");
    const std::string gone = Dir.File("gone"); // nothing there: no attributes
    const std::string inner = Touch("tree/inner.mid");
    Touch("tree/locked/hidden.mid");
    const std::string alsoLocked = Dir.File("locked");
    {
        const UnreadableFolder locked(Dir.File("tree/locked")), dropped(alsoLocked);
        Run([&] { Drop({first, gone, Dir.File("tree"), alsoLocked, last}); });
    }
    EXPECT_EQ(Songs(), (std::vector<std::string>{first, inner, last}));
    ASSERT_EQ(Texts(),
              (std::vector<std::string>{gone + " はアクセスできません\n",
                                        Dir.File("tree/locked") + " はアクセスできません\n",
                                        alsoLocked + " はアクセスできません\n"}));
    for (const MessageBoxRequest& box : Boxes.Shown) {
        EXPECT_EQ(box.Caption, "Sonavert");
        EXPECT_EQ(box.Style, MB_OK | MB_ICONINFORMATION);
    }
}

TEST_F(Adding, ASymbolicLinkLoopEnds) {
    MakeList("", {});
    const std::string a = Touch("loop/a.mid"), b = Touch("loop/inner/b.mid");
    fs::create_directory_symlink(Dir.File("loop"), Dir.File("loop/inner/back"));
    fs::create_directory_symlink(Dir.File("loop/inner"), Dir.File("loop/inner/self"));
    Run([&] { Drop({Dir.File("loop")}); });
    EXPECT_EQ(Songs(), (std::vector<std::string>{b, a}));
    EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(Adding, ALinkToAFolderOutsideTheTreeIsFollowed) {
    MakeList("", {});
    const std::string outside = Touch("elsewhere/o.mid");
    fs::create_directories(Dir.File("top"));
    fs::create_directory_symlink(Dir.File("elsewhere"), Dir.File("top/link"));
    Run([&] { Drop({Dir.File("top")}); });
    EXPECT_EQ(Songs(), std::vector<std::string>{Dir.File("top/link/o.mid")});
}

TEST_F(Adding, TheSameFileTwiceGivesTwoEntries) {
    MakeList("", {});
    const std::string song = Touch("twice.mid");
    Run([&] {
        Drop({song});
        Drop({song});
    });
    EXPECT_EQ(Songs(), (std::vector<std::string>{song, song}));
}

TEST_F(Adding, PathsThatWouldNotFitAreLeftOutNeverCutAndCounted) {
    MakeList("", {});
    // A folder of 200 bytes, so that names of 54 or more bytes bring a path to the limit.
    const std::string base = Dir.File("deep");
    ASSERT_LT(base.size(), 190u);
    const std::string folder = base + "/" + std::string(200 - base.size() - 1, 'd');
    fs::create_directories(folder);
    const std::string fits = folder + "/" + std::string(54, 'f') + ".mid";
    const std::string tooLong = folder + "/" + std::string(55, 'g') + ".mid";
    const std::string longFolder = folder + "/" + std::string(59, 'h');
    ASSERT_EQ(fits.size(), 259u);
    ASSERT_EQ(tooLong.size(), 260u);
    ASSERT_EQ(longFolder.size(), 260u);
    WriteBytes(fits, "");
    WriteBytes(tooLong, "");
    fs::create_directories(longFolder);
    WriteBytes(longFolder + "/i.mid", "");
    Run([&] {
        Drop({base});
        Drop({tooLong}); // dropped by itself: not cut into the path of another file either
    });
    EXPECT_EQ(Songs(), std::vector<std::string>{fits});
    // One summary per drop: the folder's drop left out two songs, the second drop one.
    ASSERT_EQ(Boxes.Shown.size(), 2u);
    EXPECT_EQ(Boxes.Shown[0].Text, "2 個のファイルは演奏リストに追加しませんでした。\n"
                                   "パスが259バイトを超えるもの: 2 個");
    EXPECT_EQ(Boxes.Shown[0].Caption, "Sonavert");
    EXPECT_EQ(Boxes.Shown[0].Style, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(Boxes.Shown[1].Text, "1 個のファイルは演奏リストに追加しませんでした。\n"
                                   "パスが259バイトを超えるもの: 1 個");
}

TEST_F(Adding, AddAsksForOneMidiFileStartingInTheMusicFolder) {
    MakeList("", {});
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    fs::create_directories(music.toStdString());
    const std::string song = Touch("picked/song.mid");
    FileDialogs.Answers = {song, std::nullopt};
    Run([&] {
        Press(Editor::IdAdd);
        EXPECT_TRUE(Enabled(Editor::IdSave));
        Press(Editor::IdAdd);
    });
    ASSERT_EQ(FileDialogs.Shown.size(), 2u);
    const FileDialogRequest& first = FileDialogs.Shown[0];
    EXPECT_EQ(first.Kind, FileDialogKind::Open);
    EXPECT_EQ(first.Flags, 0x81006u);
    EXPECT_EQ(first.Filter, "MIDIファイル (*.mid;*.rmi)|*.mid;*.rmi|");
    EXPECT_EQ(first.DefExt, "mid");
    EXPECT_EQ(first.FileName, "");
    EXPECT_EQ(first.StartFolder, music.toStdString());
    EXPECT_EQ(FileDialogs.Shown[1].FileName, "") << "each Add starts with an empty name";
    EXPECT_EQ(FileDialogs.Shown[1].StartFolder, Dir.File("picked")) << "where the last one was";
    EXPECT_EQ(Songs(), std::vector<std::string>{song}) << "a cancelled Add adds nothing";
}

TEST_F(Adding, ASavedListReadsBackByteForByte) {
    MakeList("", {});
    const std::string a = Touch("songs/sub/a.mid"), b = Touch("songs/b.RMI");
    const std::string file = Dir.File("saved.mdd");
    FileDialogs.Answers = {file};
    Run([&] {
        Type("タイトル");
        Drop({Dir.File("songs")});
        Press(Editor::IdSave);
    });
    EXPECT_EQ(ReadBytes(file), ListFileBytes("タイトル", {a, b}));
    PlayListData back(file.c_str());
    EXPECT_STREQ(back.GetTitle(), "タイトル");
    ASSERT_EQ(back.Count, 2u);
    EXPECT_STREQ(back.GetPath(0), a.c_str());
    EXPECT_STREQ(back.GetPath(1), b.c_str());
}

} // namespace
