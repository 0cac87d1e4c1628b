#include "res/dialog_template.h"
#include "res/font_faces.h"

namespace {

// The player: the display strip above a row of eight buttons.
constexpr ControlTemplate PlayerControls[] = {
    {200, ControlKind::Static, "Display", 0, 0, 312, 20, CS_BORDER},
    {101, ControlKind::OwnerDrawButton, "PlayList", 0, 21, 32, 14},
    {107, ControlKind::OwnerDrawButton, "playmode", 32, 21, 32, 14},
    {108, ControlKind::OwnerDrawButton, "Setting", 64, 21, 32, 14},
    {102, ControlKind::OwnerDrawButton, "Prev", 96, 21, 40, 14},
    {103, ControlKind::OwnerDrawButton, "Play", 136, 21, 56, 14},
    {106, ControlKind::OwnerDrawButton, "Pause", 192, 21, 40, 14},
    {105, ControlKind::OwnerDrawButton, "Stop", 232, 21, 40, 14},
    {104, ControlKind::OwnerDrawButton, "Next", 272, 21, 40, 14},
};

constexpr DialogTemplate PlayerDialog = {2000, "", 313, 37, FontFaces::Gothic, 9, PlayerControls};

} // namespace

// Each group of dialogs lives in a file of its own and is listed here.
const DialogTemplate* FindDialogTemplate(int id) {
    const std::span<const DialogTemplate> groups[] = {
        std::span<const DialogTemplate>(&PlayerDialog, 1),
        PlayListDialogTemplates(),
        SettingsDialogs(),
    };
    for (const auto& group : groups) {
        for (const DialogTemplate& dialog : group) {
            if (dialog.Id == id)
                return &dialog;
        }
    }
    return nullptr;
}
