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

// The sound-source page.
inline constexpr char SoundTab[] = "音源設定";
// The output box: the built-in synthesiser, each MIDI port, and the silent output.
inline constexpr char OutputSynth[] = "内蔵シンセサイザー (FluidSynth)";
inline constexpr char OutputPortPrefix[] = "MIDI ポート: ";
// After a stored port that is not there now.
inline constexpr char OutputPortMissing[] = " (見つかりません)";
inline constexpr char OutputSilent[] = "出力しない";
// The driver box's first item: the drivers tried in turn, the desktop's sound server first.
inline constexpr char DriverAuto[] = "自動";
// A row of the SoundFont list: the file's name, then one of these.
inline constexpr char SoundFontPresets[] = " (プリセット %d 個)";
inline constexpr char SoundFontMissing[] = " (ファイルがありません)";
inline constexpr char SoundFontNotSoundFont[] = " (SoundFont ではありません)";
inline constexpr char SoundFontUnreadable[] = " (読み込めません)";
// Below the list: the chosen row's path, or this when the list is empty.
inline constexpr char SoundFontDefault[] = "一覧が空のときは既定の SoundFont を使います";
inline constexpr char SoundFontCaption[] = "SoundFont の追加";
inline constexpr char SoundFontFilter[] = "SoundFont (*.sf2 *.sf3 *.SF2);;すべてのファイル (*)";
inline constexpr char SoundFontPathTooLong[] =
    "ファイルのパスが長すぎます。259バイト以内のパスのファイルを選んでください";
// The volume in percent, beside the slider.
inline constexpr char VolumePercent[] = "%u %%";
// Why the slider is off: a MIDI port's module has its own volume.
inline constexpr char VolumeForPort[] = "MIDI ポートの音源は、音源側の音量で調節してください";
// A SoundFont of the list could not be loaded: the error's text follows on its own line.
inline constexpr char SoundFontNotChanged[] =
    "SoundFont を変更できませんでした。前の SoundFont のまま演奏します。";
inline constexpr char SoundSettingsNotSaved[] = "音源設定を保存できませんでした。";

} // namespace SettingsTexts
