// A drop-down combo box of a dialog template. Like a list box, each item keeps the bytes it
// was given and shows them as display text. Only the user's choices reach the dialog, as
// CBN_SELCHANGE; the program's own changes send nothing.
#pragma once

#include "platform/window/t_control.h"

#include <string>

class QComboBox;

// The answer for no item, or an index that names none.
inline constexpr int CB_ERR = -1;

class TComboBox : public TControl {
public:
    using TControl::TControl;

    void ClearList();
    // Appends an item; answers its index (CB_ERR while the control does not exist).
    int AddString(const char* text);
    int GetCount() const;
    std::string GetString(int index) const;
    // The chosen item, CB_ERR for none.
    int GetSelIndex() const;
    // Chooses the item at index (-1: none); CB_ERR for a bad index.
    int SetSelIndex(int index);

private:
    QComboBox* Box() const;
};
