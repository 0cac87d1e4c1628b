// The editor's view of the list and its editing: what opening shows, the title, delete and
// the moves, and how closing asks about changes.
#include "editor_fixture.h"

#include <QLabel>

namespace {

// Checks the dialog in dialog units against what Qt laid out, with an empty list and nothing
// typed, so the enabled flags are those of a dialog in which nothing is selected or changed.
TEST_F(EditorTest, TheTemplateGivesEveryControlItsPlaceTextAndStartState) {
    struct Expected {
        int Id;
        const char* Text;
        int X, Y, W, H;
        bool Enabled;
    };
    // Save, Delete and both moves start disabled, because each needs a change or a selection
    // first.
    const Expected buttons[] = {
        {Editor::IdAdd, "追加(&A)", 12, 156, 48, 20, true},
        {Editor::IdMoveUp, "上に移動(&U)", 64, 156, 48, 20, false},
        {Editor::IdMoveDown, "下に移動(&W)", 116, 156, 48, 20, false},
        {Editor::IdDelete, "削除(&D)", 168, 156, 48, 20, false},
        {Editor::IdNew, "新規リスト(&N)", 228, 4, 52, 28, true},
        {Editor::IdOpen, "開く(&O)", 228, 34, 52, 28, true},
        {Editor::IdSave, "保存(&S)", 228, 64, 52, 28, false},
        {Editor::IdSaveAs, "別名で保存(&R)", 228, 94, 52, 28, true},
        {Editor::IdClose, "閉じる(&C)", 228, 124, 52, 28, true},
        {Editor::IdHelp, "ヘルプ(&H)", 228, 156, 52, 28, true},
    };
    // 9-point Gothic at 96 DPI: 1.5 pixels to a dialog unit each way, rounded half up.
    auto px = [](int units) { return (units * 3 + 1) / 2; };
    // Each of the four numbers is rounded by itself. The even ones scale exactly (12 gives 18, 204
    // gives 306). The dialog's width of 285 is the odd one: 427.5 becomes 428.
    auto rect = [&](int x, int y, int w, int h) { return QRect(px(x), px(y), px(w), px(h)); };
    MakeList("", {});
    Run([&] {
        EXPECT_EQ(Dialog->GetUnits().BaseX, 6);
        EXPECT_EQ(Dialog->GetUnits().BaseY, 12);
        EXPECT_EQ(Dialog->GetHandle()->size(), QSize(px(285), px(190)));
        for (const Expected& e : buttons) {
            // Adds the control's id to a failure message, since every button runs through the same
            // checks.
            SCOPED_TRACE(e.Id);
            // ASSERT returns from the script lambda only. Run then still ends the dialog, and the
            // null button is not dereferenced below.
            ASSERT_NE(Button(e.Id), nullptr);
            EXPECT_EQ(Button(e.Id)->text().toStdString(), e.Text);
            EXPECT_EQ(Button(e.Id)->geometry(), rect(e.X, e.Y, e.W, e.H));
            EXPECT_EQ(Button(e.Id)->isEnabled(), e.Enabled);
            EXPECT_FALSE(Button(e.Id)->isDefault()) << "no button is the default";
        }
        EXPECT_EQ(TitleEdit()->geometry(), rect(12, 24, 204, 12));
        EXPECT_EQ(List()->geometry(), rect(12, 52, 204, 104));
        // In this mode a plain click toggles one item and leaves the others alone, which the
        // fixture's Click relies on.
        EXPECT_EQ(List()->selectionMode(), QAbstractItemView::MultiSelection);
        // Files dropped on the title or the list go on to the dialog, which takes them.
        EXPECT_FALSE(TitleEdit()->acceptDrops());
        EXPECT_FALSE(List()->acceptDrops());
        EXPECT_TRUE(Dialog->GetHandle()->acceptDrops());
        // The labels are looked up by their text among all QLabel children, so their order does
        // not matter.
        QStringList labels;
        for (QLabel* label : Dialog->GetHandle()->findChildren<QLabel*>())
            labels << label->text();
        EXPECT_TRUE(labels.contains(QString::fromUtf8("演奏リストタイトル")));
        EXPECT_TRUE(labels.contains(QString::fromUtf8("ファイル一覧")));
        // The etched frame lies behind the controls and does not take their clicks.
        QWidget* under = Dialog->GetHandle()->childAt(rect(12, 52, 204, 104).center());
        // childAt returns the innermost widget at the point, which for a list is normally its
        // viewport, so a descendant of the list counts as well.
        EXPECT_TRUE(under == List() || List()->isAncestorOf(under));
    });
}

// Filling the controls on opening must not pass for an edit by the user. If it did, Modified would
// be set and Close would ask.
TEST_F(EditorTest, OpeningShowsTitleSongsAndCaptionAndMarksNothing) {
    const std::string file = Dir.File("rock.mdd");
    MakeList("Rock", Paths(3), file);
    const int result = Run([&] {
        EXPECT_EQ(TitleEdit()->text().toStdString(), "Rock");
        EXPECT_EQ(Shown(), Paths(3));
        EXPECT_EQ(Caption(), "演奏リスト " + file);
        EXPECT_FALSE(Enabled(Editor::IdSave));
        EXPECT_FALSE(Enabled(Editor::IdDelete));
        EXPECT_FALSE(Dialog->Modified);
        Press(Editor::IdClose);
    });
    EXPECT_FALSE(StillOpen);
    // IDCANCEL comes from the dialog's own closing. Had Run needed to end it, the result would be
    // ForcedEnd.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(Boxes.Shown.empty()) << "closing at once asks nothing";
}

// The caption is a fixed text with the file name appended. With an empty name the text's trailing
// blank stays.
TEST_F(EditorTest, AListWithoutAFileKeepsTheBlankInTheCaption) {
    MakeList("", Paths(1));
    Run([&] { EXPECT_EQ(Caption(), "演奏リスト "); });
}

// The four bytes 89 BC 8F CC are shown as two characters, so the text in the edit differs from the
// stored title byte for byte. That difference alone must not enable Save or set Modified.
TEST_F(EditorTest, AShiftJisTitleIsShownDecodedAndMarksNothing) {
    MakeList("\x89\xBC\x8F\xCC", {}, Dir.File("old.mdd"));
    Run([&] {
        EXPECT_EQ(TitleEdit()->text().toStdString(), "仮称");
        EXPECT_FALSE(Enabled(Editor::IdSave));
        EXPECT_FALSE(Dialog->Modified);
    });
}

// A change is remembered as having happened and is not worked out by comparing titles: "Rock" to
// "Rocks" and back leaves Save enabled and the prompt due.
TEST_F(EditorTest, TypingThenRestoringTheTitleStillCountsAsAChange) {
    MakeList("Rock", {}, Dir.File("rock.mdd"));
    // Answers the one prompt that Close raises. Cancel leaves the dialog open, so Run ends it and
    // sets StillOpen.
    Boxes.Answers = {IDCANCEL};
    Run([&] {
        Type("s");
        EXPECT_EQ(TitleEdit()->text().toStdString(), "Rocks");
        EXPECT_TRUE(Enabled(Editor::IdSave));
        Key(TitleEdit(), Qt::Key_Backspace);
        EXPECT_EQ(TitleEdit()->text().toStdString(), "Rock");
        EXPECT_TRUE(Enabled(Editor::IdSave));
        EXPECT_TRUE(Dialog->Modified);
        Press(Editor::IdClose);
    });
    EXPECT_EQ(Prompts(), 1);
    EXPECT_TRUE(StillOpen) << "Cancel in the prompt keeps the dialog";
}

// The limit counts bytes, not characters. From 253 the "a" brings the title to 254, and the "b" is
// refused.
TEST_F(EditorTest, TheTitleTakesAtMost254BytesFromTheKeyboard) {
    MakeList(std::string(253, 'x'), {}, Dir.File("long.mdd"));
    Run([&] {
        Type("ab");
        EXPECT_EQ(TitleEdit()->text().toUtf8().size(), 254);
        Type("あ"); // three bytes would not fit either
        EXPECT_EQ(TitleEdit()->text().toUtf8().size(), 254);
    });
}

// Songs and title take different paths: a delete changes the application's list at once, while
// typed text stays in the edit control until a save.
TEST_F(EditorTest, AnUnsavedTitleNeverReachesTheListAndTheCloseBoxAsksNothing) {
    const std::string file = Dir.File("rock.mdd");
    MakeList("Rock", Paths(4), file);
    // Taken after MakeList has saved the file, so that any write by the editor would show.
    const std::string before = ReadBytes(file);
    const int result = Run([&] {
        Type("!");
        Click(0);
        Press(Editor::IdDelete);
        // Closes the window as its close box does. Unlike the Close button, this raises no prompt
        // despite the changes and does not empty the list.
        Dialog->GetHandle()->close();
    });
    EXPECT_FALSE(StillOpen);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(Boxes.Shown.empty());
    EXPECT_STREQ(App->CurrentList->GetTitle(), "Rock");
    const std::vector<std::string> four = Paths(4);
    EXPECT_EQ(Songs(), std::vector<std::string>(four.begin() + 1, four.end()))
        << "the delete stays in the player's list";
    EXPECT_EQ(ReadBytes(file), before) << "but not on disk";
}

// Every removal shifts the songs behind it: once item 1 is gone, the old item 3 stands at 2.
// Deleting by stale indexes would take the wrong songs.
TEST_F(EditorTest, DeletingItemsOneThreeAndFourOfSixKeepsTheOthersInOrder) {
    const std::vector<std::string> six = Paths(6);
    MakeList("Six", six, Dir.File("six.mdd"));
    Run([&] {
        for (int i : {1, 3, 4})
            Click(i);
        EXPECT_EQ(Selected(), (std::vector<int>{1, 3, 4}));
        EXPECT_TRUE(Enabled(Editor::IdDelete));
        EXPECT_FALSE(Enabled(Editor::IdMoveUp)) << "several selected: no moves";
        EXPECT_FALSE(Enabled(Editor::IdMoveDown));
        Press(Editor::IdDelete);
        EXPECT_TRUE(Enabled(Editor::IdSave));
        // Compared while the dialog is open, because the list widget and the application's list
        // must agree after every edit.
        EXPECT_EQ(Shown(), Songs());
    });
    EXPECT_EQ(Songs(), (std::vector<std::string>{six[0], six[2], six[5]}));
}

// Of three songs the middle one is used, as it has a neighbour on both sides and so enables both
// moves.
TEST_F(EditorTest, ClickingAnItemAgainDeselectsItAndUpdatesTheButtons) {
    MakeList("", Paths(3));
    Run([&] {
        Click(1);
        EXPECT_TRUE(Enabled(Editor::IdDelete));
        EXPECT_TRUE(Enabled(Editor::IdMoveUp));
        EXPECT_TRUE(Enabled(Editor::IdMoveDown));
        Click(1);
        EXPECT_TRUE(Selected().empty());
        EXPECT_FALSE(Enabled(Editor::IdDelete));
        EXPECT_FALSE(Enabled(Editor::IdMoveUp));
        EXPECT_FALSE(Enabled(Editor::IdMoveDown));
    });
}

// The selection has to follow the moved song, otherwise pressing the button again would move a
// different one. Starting from 0 1 2 3, moving item 1 up gives 1 0 2 3, and moving item 2 down
// then gives 1 0 3 2.
TEST_F(EditorTest, MovesAtBothEndsKeepTheItemSelectedAndStopAtTheEdge) {
    const std::vector<std::string> p = Paths(4);
    MakeList("Four", p, Dir.File("four.mdd"));
    Run([&] {
        Click(1);
        Press(Editor::IdMoveUp);
        EXPECT_EQ(Selected(), std::vector<int>{0});
        EXPECT_FALSE(Enabled(Editor::IdMoveUp));
        EXPECT_TRUE(Enabled(Editor::IdMoveDown));
        EXPECT_EQ(Songs(), (std::vector<std::string>{p[1], p[0], p[2], p[3]}));
        Click(0); // deselect, then the item before the last
        Click(2);
        Press(Editor::IdMoveDown);
        EXPECT_EQ(Selected(), std::vector<int>{3});
        EXPECT_FALSE(Enabled(Editor::IdMoveDown));
        EXPECT_TRUE(Enabled(Editor::IdMoveUp));
        EXPECT_EQ(Songs(), (std::vector<std::string>{p[1], p[0], p[3], p[2]}));
        EXPECT_EQ(Shown(), Songs());
        // The button's rules aside, the commands themselves do nothing past an edge.
        Dialog->CmMoveDown();
        // Called directly, since click() on a disabled button does nothing. The last item is still
        // selected here, so the command itself has to check the edge.
        EXPECT_EQ(Songs(), (std::vector<std::string>{p[1], p[0], p[3], p[2]}));
    });
}

TEST_F(EditorTest, AMoveEnablesSaveWhichWritesTheNewOrderAndCloseAsksUntilThen) {
    const std::string file = Dir.File("two.mdd");
    MakeList("Two", Paths(2), file);
    // One answer is enough: only Close asks, and Save writes straight to the list's existing file.
    Boxes.Answers = {IDCANCEL};
    Run([&] {
        Click(0);
        Press(Editor::IdMoveDown);
        EXPECT_TRUE(Enabled(Editor::IdSave));
        EXPECT_TRUE(Dialog->Modified);
        Press(Editor::IdClose);
        EXPECT_EQ(Prompts(), 1);
        Press(Editor::IdSave);
        EXPECT_FALSE(Enabled(Editor::IdSave));
    });
    // The moved order is b.mid, then a.mid. The whole file is compared, so header, title and count
    // must be right too.
    EXPECT_EQ(ReadBytes(file), ListFileBytes("Two", {Paths(2)[1], Paths(2)[0]}));
    EXPECT_EQ(Prompts(), 1);
    // As the last box shown, the prompt also proves that the later Save raised none.
    const MessageBoxRequest& prompt = Boxes.Shown.back();
    EXPECT_EQ(prompt.Caption, "内容が変更されています");
    EXPECT_EQ(prompt.Style, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_TRUE(StillOpen);
}

// With no selection the buttons are disabled and cannot be pressed, so the commands are called
// directly. They must neither change the list nor set Modified.
TEST_F(EditorTest, DeleteAndMovesDoNothingWithNothingSelected) {
    MakeList("", Paths(3));
    Run([&] {
        Dialog->CmDelete();
        Dialog->CmMoveUp();
        Dialog->CmMoveDown();
        EXPECT_FALSE(Dialog->Modified);
    });
    EXPECT_EQ(Songs(), Paths(3));
}

// One way to close the dialog. Close receives the running test because the controls exist only
// while its script runs.
struct CloseCase {
    const char* Name;
    std::function<void(EditorTest&)> Close;
};

// Close functions take a plain EditorTest, so they can use only the fixture's public members.
class EditorCloseKeys : public EditorTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(EditorCloseKeys, TakeTheClosePathWithItsPrompt) {
    MakeList("Keys", Paths(2), Dir.File("keys.mdd"));
    // The answers are used in order: the first close is cancelled and the dialog stays, the second
    // gets No and closes it. The delete makes the prompt appear.
    Boxes.Answers = {IDCANCEL, IDNO};
    Run([&] {
        Click(0);
        Press(Editor::IdDelete);
        GetParam().Close(*this);
        EXPECT_TRUE(Dialog->GetHandle()->isVisible()) << "Cancel keeps it";
        GetParam().Close(*this);
    });
    EXPECT_EQ(Prompts(), 2);
    EXPECT_FALSE(StillOpen);
}

// The final lambda puts each case's Name into its test name, so a failure tells which key or
// button it was.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditorCloseKeys,
    testing::Values(CloseCase{"CloseButton",
                              [](EditorTest& editor) { editor.Press(Editor::IdClose); }},
                    CloseCase{"Escape",
                              [](EditorTest& editor) {
                                  // Sent to the dialog window itself and not to a child control,
                                  // as the dialog's own key handling is under test.
                                  editor.Key(editor.Dialog->GetHandle(), Qt::Key_Escape);
                              }},
                    CloseCase{"Enter",
                              [](EditorTest& editor) {
                                  editor.Key(editor.Dialog->GetHandle(), Qt::Key_Return);
                              }}),
    [](const auto& test) { return std::string(test.param.Name); });

// The list is unchanged, so Enter treated as Close would shut the dialog without a prompt. The
// Help box and the open dialog show that the button got the key.
TEST_F(EditorTest, EnterOnAFocusedButtonPressesThatButton) {
    MakeList("", {});
    Run([&] {
        Button(Editor::IdHelp)->setFocus();
        Key(Button(Editor::IdHelp), Qt::Key_Return);
        EXPECT_TRUE(Dialog->GetHandle()->isVisible());
    });
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text, "ヘルプはまだ無い");
    EXPECT_TRUE(StillOpen);
}

// No does more than drop the typed title: it replaces the application's list with an empty one
// that has no file name, so the three songs leave the player too. The file keeps its bytes.
TEST_F(EditorTest, CloseAndNoLeavesAnEmptyUnnamedList) {
    MakeList("Rock", Paths(3), Dir.File("rock.mdd"));
    const std::string before = ReadBytes(Dir.File("rock.mdd"));
    Boxes.Answers = {IDNO};
    Run([&] {
        Type("x");
        Press(Editor::IdClose);
    });
    EXPECT_FALSE(StillOpen);
    EXPECT_EQ(App->CurrentList->Count, 0u);
    EXPECT_STREQ(App->CurrentList->GetTitle(), "");
    EXPECT_STREQ(App->CurrentList->FileName, "");
    EXPECT_EQ(ReadBytes(Dir.File("rock.mdd")), before) << "the file is not touched";
}

// Yes leads to a save, and without a file name that needs the save dialog. Cancelling there does
// not call off the close, so the typed "New" is lost.
TEST_F(EditorTest, CloseAndYesOnAListWithoutAFileClosesWhenTheSaveDialogIsCancelled) {
    MakeList("", {});
    Boxes.Answers = {IDYES};
    // An empty optional stands for the user cancelling the file dialog.
    FileDialogs.Answers = {std::nullopt};
    Run([&] {
        Type("New");
        Press(Editor::IdClose);
    });
    EXPECT_FALSE(StillOpen);
    ASSERT_EQ(FileDialogs.Shown.size(), 1u);
    EXPECT_EQ(FileDialogs.Shown[0].Kind, FileDialogKind::Save);
    EXPECT_STREQ(App->CurrentList->FileName, "");
    EXPECT_STREQ(App->CurrentList->GetTitle(), "") << "nothing was saved";
}

// New asks about changes just as Close does. After No the fresh list starts unmodified, so the
// single answer is enough and the Close that follows asks nothing.
TEST_F(EditorTest, NewWithChangesAndNoLeavesOneNewEmptyList) {
    MakeList("Rock", Paths(2), Dir.File("rock.mdd"));
    Boxes.Answers = {IDNO};
    Run([&] {
        Click(0);
        Press(Editor::IdDelete);
        Press(Editor::IdNew);
        EXPECT_EQ(Caption(), "演奏リスト ");
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(TitleEdit()->text(), QString());
        EXPECT_FALSE(Enabled(Editor::IdSave));
        EXPECT_TRUE(Dialog->NewListCreated);
        Press(Editor::IdClose);
    });
    EXPECT_EQ(Prompts(), 1);
    EXPECT_FALSE(StillOpen) << "the new list has no changes to ask about";
    EXPECT_EQ(App->CurrentList->Count, 0u);
}

TEST_F(EditorTest, HelpSaysThereIsNoneYet) {
    MakeList("", {});
    Run([&] { Press(Editor::IdHelp); });
    // ASSERT guards the indexing below, which would read past the end if no box had been shown.
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text, "ヘルプはまだ無い");
    EXPECT_EQ(Boxes.Shown[0].Caption, "Sonavert");
    EXPECT_EQ(Boxes.Shown[0].Style, MB_OK);
}

} // namespace
