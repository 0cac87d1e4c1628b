// Message boxes: the real box on the offscreen screen, and the seam that tests answer.
#include "platform/window/message_box.h"
#include "recorded_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs inspect on the box once it is up, then lets press choose how it ends.
int ShowAndAnswer(unsigned style, std::function<void(QMessageBox&)> press,
                  const char* text = "本文", const char* caption = "題") {
    // MessageBox does not return until the box is answered, so the answer is queued first and runs
    // from the event loop that turns while the box is up. press is copied into the callback; what
    // it captured by reference stays alive because the caller is still waiting here.
    QTimer::singleShot(0, [press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only this lambda, before press is handed a null box.
        ASSERT_NE(box, nullptr);
        press(*box);
    });
    return MessageBox(nullptr, text, caption, style);
}

// Sorted, so that a comparison does not depend on the order in which the box lists its buttons;
// the expected list has to be sorted too.
QStringList Labels(const QMessageBox& box) {
    QStringList labels;
    for (QAbstractButton* button : box.buttons())
        labels << button->text();
    labels.sort();
    return labels;
}

// Matches the whole label, the & of its mnemonic included, and gives null when no button has it.
// The tests click the result directly, so the label must be one the box shows.
QAbstractButton* Labelled(QMessageBox& box, const char* label) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == QString::fromUtf8(label))
            return button;
    }
    return nullptr;
}

TEST(MessageBox, ShowsTextCaptionIconAndJapaneseButtons) {
    QString title, text;
    QMessageBox::Icon icon{};
    QStringList labels;
    // The text goes in as UTF-8 and the caption as Shift-JIS, so one call covers both decodings.
    // What is checked later is copied out while the box is up, since the click ends it.
    const int answer = ShowAndAnswer(
        MB_YESNOCANCEL | MB_ICONQUESTION,
        [&](QMessageBox& box) {
            title = box.windowTitle();
            text = box.text();
            icon = box.icon();
            labels = Labels(box);
            Labelled(box, "いいえ(&N)")->click();
        },
        "保存しますか", "\x89\xBC\x8F\xCC");
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(text, QString::fromUtf8("保存しますか"));
    EXPECT_EQ(title, QString::fromUtf8("仮称")); // a Shift-JIS caption, decoded
    EXPECT_EQ(icon, QMessageBox::Question);
    QStringList expected = {QString::fromUtf8("いいえ(&N)"), QString::fromUtf8("はい(&Y)"),
                            QString::fromUtf8("キャンセル")};
    expected.sort();
    EXPECT_EQ(labels, expected);
}

struct AnswerCase {
    const char* Name;
    unsigned Style;
    const char* Press; // a button label, or null for Escape
    int Answer;
    QMessageBox::Icon Icon;
};

class MessageBoxAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(MessageBoxAnswer, NamesTheButtonPressed) {
    const AnswerCase& c = GetParam();
    QMessageBox::Icon icon{};
    const int answer = ShowAndAnswer(c.Style, [&](QMessageBox& box) {
        icon = box.icon();
        // reject() ends the box as Escape does: the cases expect IDCANCEL where there is a Cancel
        // button and IDOK where OK is the only one.
        if (c.Press)
            Labelled(box, c.Press)->click();
        else
            box.reject();
    });
    EXPECT_EQ(answer, c.Answer);
    EXPECT_EQ(icon, c.Icon);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxAnswer,
    testing::Values(AnswerCase{"Ok", MB_OK | MB_ICONWARNING, "OK", IDOK, QMessageBox::Warning},
                    AnswerCase{"OkEscape", MB_OK | MB_ICONERROR, nullptr, IDOK,
                               QMessageBox::Critical},
                    AnswerCase{"Yes", MB_YESNOCANCEL, "はい(&Y)", IDYES, QMessageBox::NoIcon},
                    AnswerCase{"CancelEscape", MB_YESNOCANCEL | MB_ICONQUESTION, nullptr, IDCANCEL,
                               QMessageBox::Question},
                    AnswerCase{"OkCancel", MB_OKCANCEL | MB_ICONINFORMATION, "キャンセル", IDCANCEL,
                               QMessageBox::Information}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST(MessageBox, AHandlerAnswersInsteadOfTheScreen) {
    std::vector<MessageBoxRequest> shown;
    QWidget owner;
    // The handler refers to shown, so it must be taken out again before shown goes out of scope.
    const MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
        shown.push_back(r);
        return IDYES;
    });
    EXPECT_EQ(MessageBox(&owner, "text", "caption", MB_YESNO | MB_ICONWARNING), IDYES);
    EXPECT_TRUE(static_cast<bool>(SetMessageBoxHandler(previous))); // ours comes back
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Owner, &owner);
    EXPECT_EQ(shown[0].Text, "text");
    EXPECT_EQ(shown[0].Caption, "caption");
    EXPECT_EQ(shown[0].Style, MB_YESNO | MB_ICONWARNING);
}

// The tests' scripted seam: the answers in turn, then the seam's OK; one recorder inside
// another takes over while it lives, and the outer one is back when it goes.
TEST(MessageBox, AScriptedSeamAnswersInTurnAndGivesTheSeamBack) {
    RecordedBoxes outer;
    outer.Answers = {IDNO};
    {
        RecordedBoxes inner;
        inner.Answers = {IDYES, IDCANCEL};
        EXPECT_EQ(MessageBox(nullptr, "one", "c", MB_YESNOCANCEL), IDYES);
        EXPECT_EQ(MessageBox(nullptr, "two", "c", MB_YESNOCANCEL), IDCANCEL);
        // Both answers are used up, so IDOK comes back although this style has no OK button.
        EXPECT_EQ(MessageBox(nullptr, "three", "c", MB_YESNOCANCEL), IDOK);
        ASSERT_EQ(inner.Shown.size(), 3u);
        EXPECT_EQ(inner.Shown[2].Text, "three");
    }
    // The three boxes shown under inner used none of outer's answers, so IDNO is still next and
    // outer's record starts with this box.
    EXPECT_EQ(MessageBox(nullptr, "four", "c", MB_YESNO), IDNO);
    ASSERT_EQ(outer.Shown.size(), 1u);
    EXPECT_EQ(outer.Shown[0].Text, "four");
}

} // namespace
