// A check box of a dialog template: the object binds to the control and tells and sets its
// check state.
#pragma once

#include "platform/window/t_control.h"

// Check states.
inline constexpr unsigned BF_UNCHECKED = 0;
inline constexpr unsigned BF_CHECKED = 1;
inline constexpr unsigned BF_INDETERMINATE = 2;

class TCheckBox : public TButton {
public:
    using TButton::TButton;

    // BF_UNCHECKED while the control does not exist.
    unsigned GetCheck() const;
    void SetCheck(unsigned state);
    void Check() { SetCheck(BF_CHECKED); }
    void Uncheck() { SetCheck(BF_UNCHECKED); }
};
