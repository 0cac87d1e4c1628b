// The edit and list-box controls of a dialog template: texts as bytes, the length limit in
// bytes, and which changes reach the dialog.
#include "platform/window/t_dialog.h"
#include "platform/window/t_edit.h"
#include "platform/window/t_list_box.h"

#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// The editor's template is as good a home as any for an edit (104) and a list box (101).
class Controls : public TDialog {
public:
    // The edit's limit of 6 counts the terminator, which leaves five bytes of text.
    Controls() : TDialog(nullptr, 1), Edit(this, 104, 6), List(this, 101) {}
    bool Dispatch(TMessage& message) override {
        if (const TCommandParams* command = CommandOf(message))
            Commands.push_back({command->Id, command->Code});
        return TDialog::Dispatch(message);
    }
    TEdit Edit;
    TListBox List;
    std::vector<std::pair<int, unsigned>> Commands;
};

using CommandList = std::vector<std::pair<int, unsigned>>;
// One entry each, so comparing with these lists also shows that a change was told exactly once.
const CommandList EditChanged{{104, EN_CHANGE}};
const CommandList ListChanged{{101, LBN_SELCHANGE}};

TEST(TEdit, GivesBackTheBytesItWasGivenUntilTheUserChangesThem) {
    Controls dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.Edit.SetText("\x89\xBC\x8F\xCC"); // Shift-JIS
    EXPECT_EQ(dialog.Commands, EditChanged) << "the program's change too";
    auto* edit = qobject_cast<QLineEdit*>(dialog.ControlWidget(104));
    EXPECT_EQ(edit->text(), QString::fromUtf8("仮称"));
    EXPECT_EQ(dialog.Edit.GetText(), "\x89\xBC\x8F\xCC");
    // Changing the widget itself stands for the user's edit. From then on the text comes back as
    // UTF-8, no longer as the Shift-JIS bytes that were set.
    edit->setText(QString::fromUtf8("仮称x"));
    EXPECT_EQ(dialog.Edit.GetText(), "仮称x");
    char small[5];
    // Five bytes leave four for text. The first character takes three and the second would need
    // three more, so only the first is copied, followed by the terminator.
    EXPECT_EQ(dialog.Edit.GetText(small, sizeof small), 3u) << "cut between characters";
    EXPECT_STREQ(small, "仮");
    dialog.Edit.Clear();
    EXPECT_EQ(dialog.Edit.GetText(), "");
    dialog.Destroy();
}

TEST(TEdit, TheLimitCountsBytesAndTheTerminator) {
    Controls dialog;
    ASSERT_TRUE(dialog.Create());
    auto* edit = qobject_cast<QLineEdit*>(dialog.ControlWidget(104));
    edit->insert(QStringLiteral("abcd"));
    edit->insert(QString::fromUtf8("é")); // 2 bytes: 6 in all, one more than fits
    EXPECT_EQ(edit->text(), QStringLiteral("abcd"));
    edit->insert(QStringLiteral("e"));
    EXPECT_EQ(edit->text(), QStringLiteral("abcde"));
    dialog.Edit.SetText("longer than five"); // the program may put in more
    // The cursor goes to the end so that backspace removes the last letter. The text shrinks from
    // 16 bytes to 15, still over five, yet the edit is accepted because it does not grow.
    edit->end(false);
    edit->backspace();
    EXPECT_EQ(edit->text(), QStringLiteral("longer than fiv")) << "and the user may shorten it";
    dialog.Destroy();
}

TEST(TListBox, KeepsBytesAndTellsOnlyTheUsersSelections) {
    Controls dialog;
    ASSERT_TRUE(dialog.Create());
    // Starts the record afresh, so that only what the list does below is counted.
    dialog.Commands.clear();
    EXPECT_EQ(dialog.List.AddString("/a"), 0);
    EXPECT_EQ(dialog.List.AddString("/\x89\xBC.mid"), 1);
    EXPECT_EQ(dialog.List.InsertString("/first", 0), 0);
    EXPECT_EQ(dialog.List.InsertString("/x", 9), LB_ERR);
    EXPECT_EQ(dialog.List.GetCount(), 3);
    EXPECT_EQ(dialog.List.GetString(2), "/\x89\xBC.mid");
    // Counted in bytes: the slash, two for the one Shift-JIS character and four for ".mid".
    EXPECT_EQ(dialog.List.GetStringLen(2), 7);
    EXPECT_EQ(dialog.List.GetStringLen(3), LB_ERR);
    char buffer[4];
    // "/a" needs three bytes with its terminator and fits in four. "/first" needs seven and is
    // refused whole, where the edit would cut its text.
    EXPECT_EQ(dialog.List.GetString(buffer, 1, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "/a");
    EXPECT_EQ(dialog.List.GetString(buffer, 0, sizeof buffer), LB_ERR) << "does not fit";
    dialog.List.SetSel(true, 2);
    dialog.List.SetSel(true, 0);
    // The indexes come back in list order, not in the order of selecting. An array too short for
    // them gets the first ones, and the count returned is of those written.
    EXPECT_EQ(dialog.List.GetSelIndexes(), (std::vector<int>{0, 2}));
    int two[1];
    EXPECT_EQ(dialog.List.GetSelIndexes(two, 1), 1);
    EXPECT_EQ(two[0], 0);
    // Returns how many items are left, not the index removed.
    EXPECT_EQ(dialog.List.DeleteString(0), 2);
    EXPECT_EQ(dialog.List.DeleteString(5), LB_ERR);
    EXPECT_TRUE(dialog.Commands.empty()) << "the program's own changes send nothing";
    auto* list = qobject_cast<QListWidget*>(dialog.ControlWidget(101));
    // After the deletion item 0 is "/a", which was not selected, so this is a real change and
    // sends one command.
    list->item(0)->setSelected(true);
    EXPECT_EQ(dialog.Commands, ListChanged);
    dialog.List.ClearList();
    EXPECT_EQ(dialog.List.GetCount(), 0);
    EXPECT_EQ(dialog.List.GetSelCount(), 0);
    dialog.Destroy();
}

} // namespace
