// A list box of a dialog template. Items are bytes (paths, as a rule): each item keeps the
// bytes it was given and shows them as display text. Only the user's changes of the selection
// reach the dialog as LBN_SELCHANGE; the program's own changes send nothing.
#pragma once

#include "platform/window/t_control.h"

#include <string>
#include <vector>

class QListWidget;

// The answer of the item operations for an index that names no item.
inline constexpr int LB_ERR = -1;

class TListBox : public TControl {
public:
    using TControl::TControl;

    void ClearList();
    // Appends an item; answers its index.
    int AddString(const char* text);
    // Puts an item at index (-1: at the end); answers its index, LB_ERR past the end.
    int InsertString(const char* text, int index);
    // Deletes the item at index; answers the number of items left, LB_ERR for a bad index.
    int DeleteString(int index);
    int GetCount() const;
    // The length in bytes of the item at index, LB_ERR for a bad index.
    int GetStringLen(int index) const;
    // Copies the item at index with its terminator into buffer (size bytes) and answers its
    // length; LB_ERR for a bad index or an item that does not fit.
    int GetString(char* buffer, int index, int size) const;
    std::string GetString(int index) const;

    int GetSelCount() const;
    // Copies at most max selected indexes, ascending, and answers how many were copied.
    int GetSelIndexes(int* indexes, int max) const;
    std::vector<int> GetSelIndexes() const;
    // Selects or deselects the item at index (-1: every item); LB_ERR for a bad index.
    int SetSel(bool select, int index);

private:
    QListWidget* List() const;
};
