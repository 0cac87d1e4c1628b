// The combo box and the slider of a dialog template: items as bytes, the choice, the range,
// and that only the user's changes reach the dialog (a slider's keys too).
#include "platform/window/t_combo_box.h"
#include "platform/window/t_dialog.h"
#include "platform/window/t_slider.h"

#include <QComboBox>
#include <QSlider>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// The sound-source page's template holds a combo box (201) and a slider (211).
class Controls : public TDialog {
public:
    Controls() : TDialog(nullptr, 5), Box(this, 201), Slider(this, 211) {}
    // Notes each command before the base class handles it, so the record holds what arrived
    // whatever becomes of it there. CommandOf gives null for other messages, which are passed on
    // unrecorded.
    bool Dispatch(TMessage& message) override {
        if (const TCommandParams* command = CommandOf(message))
            Commands.push_back({command->Id, command->Code});
        return TDialog::Dispatch(message);
    }
    TComboBox Box;
    TSlider Slider;
    std::vector<std::pair<int, unsigned>> Commands;
};

using CommandList = std::vector<std::pair<int, unsigned>>;

TEST(TComboBox, KeepsItsItemsBytesAndTellsOnlyTheUsersChoice) {
    Controls dialog;
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.Box.GetSelIndex(), CB_ERR);
    EXPECT_EQ(dialog.Box.AddString("alsa"), 0);
    EXPECT_EQ(dialog.Box.AddString("\x89\xBC\x8F\xCC"), 1); // Shift-JIS
    auto* box = qobject_cast<QComboBox*>(dialog.ControlWidget(201));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->itemText(1), QString::fromUtf8("仮称"));
    EXPECT_EQ(dialog.Box.GetString(1), "\x89\xBC\x8F\xCC");
    // An index past the end gives an empty string here, while SetSelIndex reports CB_ERR and
    // leaves the choice alone.
    EXPECT_EQ(dialog.Box.GetString(2), "");
    EXPECT_EQ(dialog.Box.SetSelIndex(1), 1);
    EXPECT_EQ(dialog.Box.GetSelIndex(), 1);
    EXPECT_EQ(dialog.Box.SetSelIndex(5), CB_ERR);
    EXPECT_TRUE(dialog.Commands.empty()) << "the program's changes are not told";
    // QComboBox emits activated only for a choice made by the user, so the test emits it by hand.
    // The index changed in code just before must add no command of its own, hence exactly one is
    // expected.
    box->setCurrentIndex(0);
    emit box->activated(0);
    EXPECT_EQ(dialog.Commands, (CommandList{{201, CBN_SELCHANGE}}));
    dialog.Box.ClearList();
    EXPECT_EQ(dialog.Box.GetCount(), 0);
}

TEST(TSlider, SetsItsRangeAndTellsEveryMoveButTheProgramsOwn) {
    Controls dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.Slider.SetRange(0, 200, 10);
    dialog.Slider.SetPos(80);
    EXPECT_EQ(dialog.Slider.GetPos(), 80);
    dialog.Slider.SetPos(500);
    EXPECT_EQ(dialog.Slider.GetPos(), 200) << "kept within its range";
    EXPECT_TRUE(dialog.Commands.empty());
    auto* slider = qobject_cast<QSlider*>(dialog.ControlWidget(211));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->pageStep(), 10);
    // Stands for the user's Page key or a click beside the handle. The step is the third argument
    // of SetRange, so the clamped 200 becomes 190, and unlike SetPos this move is told to the
    // dialog.
    slider->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(dialog.Slider.GetPos(), 190);
    EXPECT_EQ(dialog.Commands, (CommandList{{211, TRBN_POSCHANGED}}));
}

} // namespace
