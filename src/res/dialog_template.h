// Dialog templates as data: per dialog its caption, size, font and controls, all positions
// and sizes in dialog units. The window layer turns a template into widgets.
#pragma once

#include <span>

enum class ControlKind {
    Static,          // a text or a frame that shows something
    PushButton,      // an ordinary button
    DefPushButton,   // the button that Enter presses
    OwnerDrawButton, // a button that paints itself
    CheckBox,
    GroupBox,
    Edit,
    ListBox,
    Icon,     // a static that shows the program's icon
    ComboBox, // a drop-down list to choose one of
    Slider,   // a horizontal track bar
};

// Style bits the builder honours.
inline constexpr unsigned CS_DISABLED = 0x0001;  // starts disabled
inline constexpr unsigned CS_BORDER = 0x0002;    // a thin border
inline constexpr unsigned CS_READONLY = 0x0004;  // an edit that cannot be typed in
inline constexpr unsigned CS_MULTISEL = 0x0008;  // a list box with extended selection
inline constexpr unsigned CS_NOTABSTOP = 0x0010; // not reached with Tab
inline constexpr unsigned CS_CENTER = 0x0020;    // centred text
inline constexpr unsigned CS_RIGHT = 0x0040;     // right-aligned text
inline constexpr unsigned CS_SUNKEN = 0x0080;    // a sunken edge
inline constexpr unsigned CS_TOGGLESEL = 0x0100; // a list box whose clicks toggle items
inline constexpr unsigned CS_ETCHED = 0x0200;    // an etched frame drawn behind the others

struct ControlTemplate {
    int Id;
    ControlKind Kind;
    const char* Text;
    int X, Y, W, H;
    unsigned Style = 0;
};

struct DialogTemplate {
    int Id;
    const char* Caption;
    int W, H;
    const char* FontFace;
    int FontPoints;
    std::span<const ControlTemplate> Controls;
};

// The play-list editor's template (dialog_playlist.cpp).
std::span<const DialogTemplate> PlayListDialogTemplates();

// The template with this resource id, or null.
const DialogTemplate* FindDialogTemplate(int id);

// The settings sheet's pages, 2, 3, 4 and 5.
std::span<const DialogTemplate> SettingsDialogs();
