// The colour dialog in the shape the program's pages expect: it opens on a given colour with
// a table of sixteen custom colours and answers OK with the chosen colour, or Cancel. Every
// dialog goes through one replaceable function, so a test can answer it and see what was
// asked.
#pragma once

#include "platform/window/tcolor.h"

#include <array>
#include <functional>

class QWidget;

// The dialog opens with Color selected (otherwise on black).
inline constexpr unsigned CC_RGBINIT = 0x0001;
// The custom colour part is open from the start (ours always shows it).
inline constexpr unsigned CC_FULLOPEN = 0x0002;

struct ChooseColorRequest {
    QWidget* Owner = nullptr;
    unsigned Flags = 0;
    // In: the colour to open on. Out, after OK: the chosen colour.
    TColor Color;
    // In: the custom colours to show. Out: the table as the user left it.
    std::array<TColor, 16> CustColors{};
};

// Answers IDOK (Color holds the choice) or IDCANCEL.
using ColorDialogHandler = std::function<int(ChooseColorRequest&)>;

// Runs the dialog modally over request.Owner.
int ChooseColor(ChooseColorRequest& request);

// Replaces the function that shows the dialogs; an empty handler restores the real one.
// Answers the handler that was in place.
ColorDialogHandler SetColorDialogHandler(ColorDialogHandler handler);

// The real dialog on the screen.
int ShowColorDialog(ChooseColorRequest& request);
