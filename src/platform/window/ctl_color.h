// A control asks its dialog for its colours before it paints (WM_CTLCOLOR). The dialog's
// handler may give a text colour and a background; whatever it leaves alone keeps the
// control's own look. The answer is asked anew at every painting, so a dialog that changes
// its colours only needs to repaint.
#pragma once

#include "platform/window/response_table.h"
#include "platform/window/tcolor.h"
#include "platform/window/win_types.h"

#include <optional>

class QWidget;
class TWindow;

inline constexpr unsigned WM_CTLCOLOR = 0x0019;

// The kinds of control that ask.
inline constexpr int CTLCOLOR_EDIT = 1;
inline constexpr int CTLCOLOR_LISTBOX = 2;
inline constexpr int CTLCOLOR_BTN = 3;
inline constexpr int CTLCOLOR_STATIC = 6;

struct TCtlColor {
    int CtlType = CTLCOLOR_STATIC;
    int ControlId = 0;
    QWidget* Control = nullptr;
    // The answer; unset parts keep the control's own colours.
    std::optional<TColor> TextColor;
    std::optional<TColor> BkColor;
};

// From now on, before control paints, dialog receives WM_CTLCOLOR about it and the control
// paints in the colours of the answer. Lives as long as the control.
void AskColorsOf(TWindow* dialog, QWidget* control, int ctlType, int controlId);

// A response-table entry for WM_CTLCOLOR.
template <class T> TResponseEntry<T> CtlColor(void (T::*handler)(TCtlColor& request)) {
    return {WM_CTLCOLOR, {}, [handler](T& window, TMessage& m) {
                auto* const* request = std::get_if<TCtlColor*>(&m.Params);
                if (request && *request)
                    (window.*handler)(**request);
                return request && *request;
            }};
}
