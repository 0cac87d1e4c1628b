// The settings sheet's pages: display settings (2), about (3), play settings (4) and the
// sound source (5).
#include "res/dialog_template.h"
#include "res/font_faces.h"
#include "res/texts.h"

namespace {

// The colour buttons are a little wider than they once were, so their captions fit in the
// Gothic faces of this system, and the sample sits a little lower, below the group box's title
// and top line. The lyrics box, the newest, stands below the other two, the group box grown
// to hold it.
constexpr ControlTemplate DisplayControls[] = {
    {106, ControlKind::GroupBox, "ディスプレイ", 16, 4, 212, 108},
    {102, ControlKind::PushButton, "背景の色(&B)", 40, 36, 60, 14},
    {103, ControlKind::PushButton, "テキストの色(&T)", 144, 36, 60, 14},
    {101, ControlKind::Edit, "表示サンプル", 30, 20, 183, 12, CS_BORDER | CS_CENTER | CS_NOTABSTOP},
    {104, ControlKind::CheckBox, "MIDIファイルタイトルを表示する(&D)", 28, 60, 136, 12},
    {105, ControlKind::CheckBox, "MIDIファイルネームを表示する(&N)", 28, 76, 132, 12},
    {107, ControlKind::CheckBox, "歌詞を表示する(&L)", 28, 92, 132, 12},
};

// The icon static names its icon resource by number. The texts are 10 units high, so the
// Gothic faces' descenders fit.
constexpr ControlTemplate AboutControls[] = {
    {-1, ControlKind::Icon, "1001", 111, 52, 18, 21},
    {-1, ControlKind::Static, "Sonavert", 54, 16, 132, 10, CS_CENTER},
    {-1, ControlKind::Static, Texts::AboutVersion, 90, 32, 60, 10, CS_CENTER},
    {-1, ControlKind::Static, "(C) 2026 The Sonavert developers", 38, 80, 164, 10, CS_CENTER},
    {-1, ControlKind::Static, "https://sonavert.github.io/", 56, 96, 128, 10, CS_CENTER},
};

// The reset file's button sits beside the reset box, and the file it chose is shown below
// the three boxes, with what it holds under it, so the boxes keep their places; two boxes
// are wider than they once were, so their captions fit in the Gothic faces of this system.
constexpr ControlTemplate PlayControls[] = {
    {102, ControlKind::CheckBox, "曲の間で音源リセット(&R)", 8, 12, 104, 12},
    {107, ControlKind::PushButton, "リセットファイル(&F)...", 116, 11, 80, 14},
    {104, ControlKind::CheckBox, "起動時に自動演奏する(&A)", 8, 28, 124, 12},
    {101, ControlKind::CheckBox, "演奏リスト編集時に演奏を停止しない(&S)", 8, 45, 156, 12},
    {-1, ControlKind::Static, "リセットファイル:", 8, 66, 80, 10},
    {108, ControlKind::Edit, "", 8, 76, 228, 12, CS_BORDER | CS_READONLY},
    {109, ControlKind::Static, "", 8, 92, 228, 8},
};

// Where the sound goes, the SoundFonts stacked (the list's buttons in a column beside it,
// the chosen file's path below), the audio driver and device, and the volume with its value
// and, under it, why it is off.
constexpr ControlTemplate SoundControls[] = {
    {-1, ControlKind::Static, "出力先(&O):", 8, 10, 40, 10},
    {201, ControlKind::ComboBox, "", 50, 8, 144, 12},
    {202, ControlKind::PushButton, "更新(&U)", 198, 7, 44, 14},
    {-1, ControlKind::Static, "SoundFont(&S) (上にあるものが優先):", 8, 26, 180, 10},
    {203, ControlKind::ListBox, "", 8, 38, 180, 60},
    {204, ControlKind::PushButton, "追加(&I)...", 192, 38, 50, 14},
    {205, ControlKind::PushButton, "削除(&D)", 192, 54, 50, 14},
    {206, ControlKind::PushButton, "上へ(&P)", 192, 70, 50, 14},
    {207, ControlKind::PushButton, "下へ(&W)", 192, 86, 50, 14},
    {208, ControlKind::Static, "", 8, 100, 234, 10},
    {-1, ControlKind::Static, "オーディオ出力(&E):", 8, 118, 64, 10},
    {209, ControlKind::ComboBox, "", 74, 116, 66, 12},
    {-1, ControlKind::Static, "デバイス(&V):", 144, 118, 44, 10},
    {210, ControlKind::Edit, "", 190, 116, 52, 12, CS_BORDER},
    {-1, ControlKind::Static, "音量(&M):", 8, 136, 32, 10},
    {211, ControlKind::Slider, "", 42, 133, 160, 16},
    {212, ControlKind::Static, "", 206, 136, 36, 10, CS_RIGHT},
    {213, ControlKind::Static, "", 42, 152, 200, 10},
};

constexpr DialogTemplate SettingsDialogList[] = {
    {2, "", 250, 119, FontFaces::PGothic, 9, DisplayControls},
    {3, "", 240, 120, FontFaces::PGothic, 9, AboutControls},
    {4, "演奏設定", 244, 128, FontFaces::PGothic, 9, PlayControls},
    {5, "", 250, 166, FontFaces::PGothic, 9, SoundControls},
};

} // namespace

std::span<const DialogTemplate> SettingsDialogs() {
    return SettingsDialogList;
}
