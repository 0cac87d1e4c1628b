// Opening and saving list files from the editor: the dialogs it asks, what lands on disk and
// what a failed save leaves.
#include "editor_fixture.h"

#include <filesystem>

namespace {

constexpr unsigned ListDialogFlags =
    OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
constexpr char ListFilter[] = "MIDI DATAﾌｧｲﾙ (*.mdd)|*.mdd|すべてのﾌｧｲﾙ (*.*)|*.*|";

// The settings of the list-file dialogs, which Open and Save as share.
void ExpectListDialog(const FileDialogRequest& asked, FileDialogKind kind) {
    EXPECT_EQ(asked.Kind, kind);
    EXPECT_EQ(asked.Flags, ListDialogFlags);
    EXPECT_EQ(asked.Filter, ListFilter);
    EXPECT_EQ(asked.DefExt, "mdd");
    EXPECT_NE(asked.Owner, nullptr);
}

TEST_F(EditorTest, SaveWritesTheTitleAndSongsByteForByte) {
    const std::string file = Dir.File("rock.mdd");
    MakeList("Rock", Paths(2), file);
    Run([&] {
        Type(" 2");
        Press(Editor::IdSave);
        EXPECT_FALSE(Enabled(Editor::IdSave));
        EXPECT_FALSE(Dialog->Modified);
        EXPECT_EQ(Caption(), "演奏リスト " + file);
        Press(Editor::IdClose);
    });
    EXPECT_FALSE(StillOpen) << "nothing left to ask about";
    EXPECT_TRUE(FileDialogs.Shown.empty()) << "a list with a file saves without a dialog";
    EXPECT_EQ(ReadBytes(file), ListFileBytes("Rock 2", Paths(2)));
}

TEST_F(EditorTest, AfterSaveTheTitleIsStillComparedWithTheOneShownAtTheStart) {
    MakeList("Rock", {}, Dir.File("rock.mdd"));
    Run([&] {
        Type("s");
        Press(Editor::IdSave);
        EXPECT_FALSE(Enabled(Editor::IdSave));
        Key(TitleEdit(), Qt::Key_Backspace); // back to "Rock", which differs from "Rocks"
        EXPECT_FALSE(Enabled(Editor::IdSave)) << "equal to the shown title: nothing changes";
        Type("y");
        EXPECT_TRUE(Enabled(Editor::IdSave));
    });
}

TEST_F(EditorTest, SaveOnAListWithoutAFileRunsSaveAsAndKeepsTheCaption) {
    MakeList("", {});
    const std::string file = Dir.File("new.mdd");
    FileDialogs.Answers = {file};
    Run([&] {
        Type("Mix");
        WriteBytes(Dir.File("one.mid"), "");
        Drop({Dir.File("one.mid")});
        Press(Editor::IdSave);
        EXPECT_EQ(Caption(), "演奏リスト ") << "Save as leaves the caption";
        EXPECT_FALSE(Enabled(Editor::IdSave));
    });
    ASSERT_EQ(FileDialogs.Shown.size(), 1u);
    ExpectListDialog(FileDialogs.Shown[0], FileDialogKind::Save);
    EXPECT_EQ(FileDialogs.Shown[0].FileName, "");
    EXPECT_STREQ(App->CurrentList->FileName, file.c_str());
    EXPECT_EQ(ReadBytes(file), ListFileBytes("Mix", {Dir.File("one.mid")}));
}

TEST_F(EditorTest, SaveAsOffersTheNamePickedBeforeButAnEmptyOneAfterNew) {
    MakeList("A", Paths(1), Dir.File("a.mdd"));
    const std::string first = Dir.File("first.mdd");
    FileDialogs.Answers = {first, std::nullopt, std::nullopt};
    Run([&] {
        Press(Editor::IdSaveAs);
        Press(Editor::IdSaveAs);
        Press(Editor::IdNew);
        Press(Editor::IdSaveAs);
    });
    ASSERT_EQ(FileDialogs.Shown.size(), 3u);
    EXPECT_EQ(FileDialogs.Shown[0].FileName, "");
    EXPECT_EQ(FileDialogs.Shown[1].FileName, first) << "the name picked stays offered";
    EXPECT_EQ(FileDialogs.Shown[2].FileName, "") << "emptied once New made a list";
    EXPECT_EQ(ReadBytes(first), ListFileBytes("A", Paths(1)));
}

TEST_F(EditorTest, OpenShowsTheChosenListAndOffersItsNameToSaveAs) {
    MakeList("Old", Paths(1), Dir.File("old.mdd"));
    const std::string other = Dir.File("other.mdd");
    {
        PlayListData list;
        list.SetTitle("Jazz");
        for (const std::string& p : Paths(3))
            list.Add(p.c_str());
        std::strcpy(list.FileName, other.c_str());
        ASSERT_TRUE(list.Save());
    }
    FileDialogs.Answers = {other, std::nullopt};
    Run([&] {
        Press(Editor::IdOpen);
        EXPECT_EQ(TitleEdit()->text().toStdString(), "Jazz");
        EXPECT_EQ(Shown(), Paths(3));
        EXPECT_EQ(Caption(), "演奏リスト " + other);
        EXPECT_FALSE(Enabled(Editor::IdSave));
        Press(Editor::IdSaveAs);
    });
    ASSERT_EQ(FileDialogs.Shown.size(), 2u);
    ExpectListDialog(FileDialogs.Shown[0], FileDialogKind::Open);
    EXPECT_EQ(FileDialogs.Shown[1].FileName, other);
    EXPECT_STREQ(App->CurrentList->FileName, other.c_str());
    EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(EditorTest, OpenAfterNoInThePromptAndACancelledDialogLeavesANewList) {
    MakeList("Old", Paths(2), Dir.File("old.mdd"));
    Boxes.Answers = {IDNO};
    Run([&] {
        Click(0);
        Press(Editor::IdDelete);
        Press(Editor::IdOpen);
        EXPECT_TRUE(Shown().empty());
    });
    EXPECT_EQ(FileDialogs.Shown.size(), 1u);
    EXPECT_EQ(App->CurrentList->Count, 0u);
    EXPECT_STREQ(App->CurrentList->FileName, "");
}

TEST_F(EditorTest, OpenAndCancelInThePromptAsksForNoFile) {
    MakeList("Old", Paths(2), Dir.File("old.mdd"));
    Boxes.Answers = {IDCANCEL};
    Run([&] {
        Type("!");
        Press(Editor::IdOpen);
    });
    EXPECT_TRUE(FileDialogs.Shown.empty());
    EXPECT_EQ(App->CurrentList->Count, 2u);
}

TEST_F(EditorTest, AFailedSaveKeepsTheChangesMarkedSoClosingStillAsks) {
    // A folder where the list file should be: the file cannot be written.
    const std::string blocked = Dir.File("blocked.mdd");
    std::filesystem::create_directory(blocked);
    MakeList("Rock", Paths(2));
    std::strcpy(App->CurrentList->FileName, blocked.c_str());
    Boxes.Answers = {IDOK, IDCANCEL};
    QWidget* editor = nullptr;
    Run([&] {
        editor = Dialog->GetHandle();
        Type("!");
        Press(Editor::IdSave);
        EXPECT_TRUE(Enabled(Editor::IdSave));
        EXPECT_TRUE(Dialog->Modified);
        Press(Editor::IdClose);
    });
    ASSERT_EQ(Boxes.Shown.size(), 2u);
    EXPECT_EQ(Boxes.Shown[0].Text,
              "データファイルが開けません\n" + blocked + "\n理由: 通常のファイルではありません");
    EXPECT_EQ(Boxes.Shown[0].Caption, "File error");
    EXPECT_EQ(Boxes.Shown[0].Owner, editor) << "the box sits on the editor";
    EXPECT_EQ(Boxes.Shown[1].Text, "保存しますか？");
    EXPECT_TRUE(StillOpen);
}

// 開く on anything but a list the editor can read: told, and the list in the editor stays as
// it is; 保存 then writes the list's own file, never the refused one.
struct OpenRefusedCase {
    const char* Name;
    std::string Bytes; // the file's, or none for a missing file
    bool Missing;
    const char* Text;
};

class EditorOpenRefused : public EditorTest, public testing::WithParamInterface<OpenRefusedCase> {};

TEST_P(EditorOpenRefused, KeepsTheListAndNeverWritesTheFile) {
    const OpenRefusedCase& c = GetParam();
    const std::string own = Dir.File("rock.mdd"), chosen = Dir.File("chosen.mdd");
    MakeList("Rock", Paths(2), own);
    if (!c.Missing)
        WriteBytes(chosen, c.Bytes);
    FileDialogs.Answers = {chosen};
    Run([&] {
        Press(Editor::IdOpen);
        EXPECT_EQ(Caption(), "演奏リスト " + own);
        EXPECT_EQ(Shown(), Paths(2));
        Type("!");
        Press(Editor::IdSave);
    });
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text, c.Text);
    EXPECT_EQ(Boxes.Shown[0].Caption, chosen);
    EXPECT_STREQ(App->CurrentList->FileName, own.c_str());
    EXPECT_EQ(ReadBytes(own), ListFileBytes("Rock!", Paths(2)));
    if (c.Missing) {
        EXPECT_FALSE(std::filesystem::exists(chosen));
    } else {
        EXPECT_EQ(ReadBytes(chosen), c.Bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorOpenRefused,
    testing::Values(OpenRefusedCase{"Midi", std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14),
                                    false,
                                    "このファイルは演奏リストファイル(MDDファイル)ではありません"},
                    OpenRefusedCase{"Text", "my songs\n", false,
                                    "このファイルは演奏リストファイル(MDDファイル)ではありません"},
                    OpenRefusedCase{"Empty", "", false,
                                    "このファイルは演奏リストファイル(MDDファイル)ではありません"},
                    OpenRefusedCase{"WrongHeader",
                                    "Sonavert ver0.2\x02"
                                    "0987873\x02",
                                    false,
                                    "このファイルは演奏リストファイル(MDDファイル)ではありません"},
                    OpenRefusedCase{"Missing", "", true, "ファイルが見つかりません。"}),
    [](const auto& test) { return std::string(test.param.Name); });

// A list file that holds more songs than a list can: loaded cut, and 保存 asks before the
// songs past 512 leave the file.
class EditorSaveCutList : public EditorTest, public testing::WithParamInterface<bool> {};

TEST_P(EditorSaveCutList, AsksHowManySongsTheFileWouldLose) {
    const bool yes = GetParam();
    std::vector<std::string> songs;
    for (int i = 0; i < 600; ++i)
        songs.push_back("D:\\\x89\xB9\x8A\x79\\" + std::to_string(i) + ".mid");
    const std::string file = Dir.File("long.mdd"), bytes = ListFileBytes("Long", songs);
    WriteBytes(file, bytes);
    App->CurrentList = std::make_unique<PlayListData>(file.c_str());
    ASSERT_EQ(App->CurrentList->Count, 512u);
    Boxes.Shown.clear(); // the box of the load itself
    Boxes.Answers = {yes ? IDYES : IDNO};
    Run([&] {
        Type("!");
        Press(Editor::IdSave);
        EXPECT_EQ(Enabled(Editor::IdSave), !yes);
    });
    ASSERT_GE(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text,
              "この演奏リストファイルには、読み込んでいない513曲目以降の曲が 88 曲あります。"
              "保存すると、その 88 曲はファイルから失われます。最初の512曲で保存しますか？");
    EXPECT_EQ(Boxes.Shown[0].Style, MB_YESNO | MB_ICONWARNING);
    songs.resize(512);
    EXPECT_EQ(ReadBytes(file) == bytes, !yes) << "いいえ leaves the file as it was";
    if (yes) {
        EXPECT_EQ(ReadBytes(file), ListFileBytes("Long!", songs));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, EditorSaveCutList, testing::Bool(),
                         [](const auto& test) { return std::string(test.param ? "Yes" : "No"); });

TEST_F(EditorTest, ACutListSavedUnderAnotherNameAsksNothingAndLeavesItsFileWhole) {
    std::vector<std::string> songs;
    for (int i = 0; i < 520; ++i)
        songs.push_back("/m/" + std::to_string(i) + ".mid");
    const std::string file = Dir.File("long.mdd"), other = Dir.File("other.mdd");
    WriteBytes(file, ListFileBytes("Long", songs));
    App->CurrentList = std::make_unique<PlayListData>(file.c_str());
    Boxes.Shown.clear();
    FileDialogs.Answers = {other};
    Run([&] { Press(Editor::IdSaveAs); });
    EXPECT_TRUE(Boxes.Shown.empty());
    EXPECT_EQ(ReadBytes(file), ListFileBytes("Long", songs));
    songs.resize(512);
    EXPECT_EQ(ReadBytes(other), ListFileBytes("Long", songs));
}

} // namespace
