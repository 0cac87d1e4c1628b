// A horizontal slider (track bar) of a dialog template. Each move reaches the dialog as
// TRBN_POSCHANGED, by the user's hand or keys; the program's own SetPos sends nothing.
#pragma once

#include "platform/window/t_control.h"

class QSlider;

class TSlider : public TControl {
public:
    using TControl::TControl;

    // The positions from min to max; page is what Page Up and Page Down move by.
    void SetRange(int min, int max, int page);
    void SetPos(int position);
    // 0 while the control does not exist.
    int GetPos() const;

private:
    QSlider* Slider() const;
};
