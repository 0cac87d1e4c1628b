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
    Run([&] {
        Type("!");
        Press(Editor::IdSave);
        EXPECT_TRUE(Enabled(Editor::IdSave));
        EXPECT_TRUE(Dialog->Modified);
        Press(Editor::IdClose);
    });
    ASSERT_EQ(Boxes.Shown.size(), 2u);
    EXPECT_EQ(Boxes.Shown[0].Text, "データファイルが開けません");
    EXPECT_EQ(Boxes.Shown[0].Caption, "File error");
    EXPECT_EQ(Boxes.Shown[1].Text, "保存しますか？");
    EXPECT_TRUE(StillOpen);
}

TEST_F(EditorTest, AnOpenedFileThatCannotBeReadShowsAnEmptyListNamedAfterIt) {
    MakeList("", {});
    const std::string missing = Dir.File("gone.mdd");
    FileDialogs.Answers = {missing};
    Run([&] {
        Press(Editor::IdOpen);
        EXPECT_EQ(Caption(), "演奏リスト " + missing);
        EXPECT_TRUE(Shown().empty());
    });
    EXPECT_STREQ(App->CurrentList->FileName, missing.c_str());
}

} // namespace
