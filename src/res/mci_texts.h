// The sequencer service's error texts, shown in the warning box of a song that cannot be
// played. UTF-8 bytes, as all our texts.
#pragma once

namespace MciTexts {

inline constexpr char FileNotFound[] = "ファイルが見つかりません。";
inline constexpr char FileUnreadable[] = "ファイルを読み込めません。";
inline constexpr char NotMidiFile[] = "MIDI ファイルではないか、ファイルが壊れています。";
inline constexpr char UnsupportedMidiFile[] = "この形式の MIDI ファイルには対応していません。";
inline constexpr char PathTooLong[] = "ファイルのパスが長すぎます。";
// Followed by the places that were searched, or the file that could not be loaded.
inline constexpr char NoSoundFont[] = "SoundFont がありません。探した場所: ";
inline constexpr char SoundFontUnloadable[] = "SoundFont を読み込めません: ";
inline constexpr char NoAudioOutput[] = "音声を出力できません。オーディオ出力を開けませんでした。";
inline constexpr char OutputLost[] =
    "音声を出力できません。サウンドサーバーとの接続が切れたため、演奏を止めました。";
inline constexpr char UnknownDeviceType[] = "この種類のデバイスはありません。";
inline constexpr char InvalidDeviceId[] = "デバイスが開かれていません。";
inline constexpr char Failure[] = "シーケンサーで再生できませんでした。";
inline constexpr char UnknownError[] = "不明なエラーです。";

} // namespace MciTexts
