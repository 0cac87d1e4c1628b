/*
 * Holds the play-list editor's layout as constant data and hands it out as a span, which
 * FindDialogTemplate searches by resource id. The control ids repeat the enum in TPlayListDialog,
 * so a number changed here has to change there too.
 */
#include "res/dialog_template.h"
#include "res/font_faces.h"

namespace {

// The play-list editor: the title and the file list on the left inside an etched frame, the
// list commands down the right.
constexpr ControlTemplate PlayListControls[] = {
    {104, ControlKind::Edit, "", 12, 24, 204, 12, CS_BORDER},
    {101, ControlKind::ListBox, "", 12, 52, 204, 104, CS_TOGGLESEL | CS_BORDER},
    {106, ControlKind::PushButton, "追加(&A)", 12, 156, 48, 20},
    {109, ControlKind::PushButton, "上に移動(&U)", 64, 156, 48, 20, CS_DISABLED},
    {110, ControlKind::PushButton, "下に移動(&W)", 116, 156, 48, 20, CS_DISABLED},
    {107, ControlKind::PushButton, "削除(&D)", 168, 156, 48, 20, CS_DISABLED},
    {102, ControlKind::PushButton, "新規リスト(&N)", 228, 4, 52, 28},
    {103, ControlKind::PushButton, "開く(&O)", 228, 34, 52, 28},
    {105, ControlKind::PushButton, "保存(&S)", 228, 64, 52, 28, CS_DISABLED},
    {108, ControlKind::PushButton, "別名で保存(&R)", 228, 94, 52, 28},
    {2, ControlKind::PushButton, "閉じる(&C)", 228, 124, 52, 28},
    {9, ControlKind::PushButton, "ヘルプ(&H)", 228, 156, 52, 28},
    {-1, ControlKind::Static, "演奏リストタイトル", 12, 12, 72, 10},
    {-1, ControlKind::Static, "ファイル一覧", 12, 40, 60, 12},
    {-1, ControlKind::Static, "", 4, 4, 220, 180, CS_ETCHED},
};

// FindDialogTemplate returns the first match across all groups, so the id 1 must stay apart from
// the settings pages' 2 to 5 and the player's 2000.
constexpr DialogTemplate PlayListDialogs[] = {
    {1, "演奏リスト", 285, 190, FontFaces::PGothic, 9, PlayListControls},
};

} // namespace

std::span<const DialogTemplate> PlayListDialogTemplates() {
    // The span points at an array that lives as long as the program.
    return PlayListDialogs;
}
