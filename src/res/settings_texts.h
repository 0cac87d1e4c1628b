// The texts of the settings sheet and its pages, and the labels of the property sheet's own
// buttons; UTF-8 bytes, the code page of this system.
#pragma once

// The buttons every property sheet carries besides OK and Cancel (Texts::ButtonOk and
// Texts::ButtonCancel).
namespace SheetTexts {
inline constexpr char ButtonApply[] = "適用(&A)";
// Cancel becomes this once something applied can no longer be taken back.
inline constexpr char ButtonClose[] = "閉じる";
} // namespace SheetTexts

namespace SettingsTexts {

inline constexpr char SheetCaption[] = "設定";
inline constexpr char DisplayTab[] = "表示設定";
inline constexpr char AboutTab[] = "バージョン情報";

// The display page's sample, by the two display-mode bits.
inline constexpr char SampleBoth[] = "曲のタイトル / FileName.mid";
inline constexpr char SampleTitle[] = "曲のタイトル";
inline constexpr char SampleFileName[] = "FileName.mid";

// Choosing the reset file: a raw SysEx file or a MIDI file whose SysEx messages are sent
// before every song.
inline constexpr char ResetFileCaption[] = "リセットファイルの選択";
inline constexpr char ResetFileFilter[] =
    "リセットファイル (*.syx *.mid *.rmi);;SysExファイル (*.syx);;MIDIファイル (*.mid *.rmi);;"
    "すべてのファイル (*)";
inline constexpr char NoResetFile[] = "（なし）";
inline constexpr char ResetFilePathTooLong[] =
    "ファイルのパスが長すぎます。259バイト以内のパスのファイルを選んでください";

} // namespace SettingsTexts
