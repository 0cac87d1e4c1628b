// The texts about the reset file: the warning of a file that cannot be used, and what the
// play settings page says under the file's name. UTF-8 bytes, as all our texts.
#pragma once

namespace ResetFileTexts {

// The warning, once a run: CannotUse, the reason between ReasonBefore and ReasonAfter, then
// on lines of their own the file's path and Playing.
inline constexpr char CannotUse[] = "リセットファイルを使えません";
inline constexpr char ReasonBefore[] = "（";
inline constexpr char ReasonAfter[] = "）";
inline constexpr char Playing[] = "曲はリセットファイルを送らずに演奏します";

// The reasons.
inline constexpr char Missing[] = "ファイルが見つかりません";
inline constexpr char Unreadable[] = "ファイルを読み込めません";
inline constexpr char TooLarge[] = "ファイルが大きすぎます（64 KiB まで）";
inline constexpr char NotResetFile[] =
    "MIDI ファイルでも SysEx ファイルでもないか、ファイルが壊れています";
inline constexpr char NoSysEx[] = "SysEx メッセージがありません";

// A good file: CountBefore, the number of messages, CountAfter.
inline constexpr char CountBefore[] = "SysEx メッセージ ";
inline constexpr char CountAfter[] = " 個";

} // namespace ResetFileTexts
