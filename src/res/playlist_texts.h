// The play-list editor's texts: UTF-8 bytes, the code page of this system. The dialog's own
// control texts live with its template (dialog_playlist.cpp).
#pragma once

namespace PlayListTexts {

// The caption, with the list's file name put in; the blank stays when there is none.
inline constexpr char CaptionFormat[] = "演奏リスト %s";

inline constexpr char SavePrompt[] = "保存しますか？";
inline constexpr char SavePromptCaption[] = "内容が変更されています";
inline constexpr char NoHelp[] = "ヘルプはまだ無い";
// At the start after a session that ended with the editor's changes unsaved; the copy's path
// follows.
inline constexpr char RecoveryCopyKept[] =
    "前回の終了時に保存されていなかった演奏リストの変更を、次のファイルに残しました:\n";
// Saving a list that was loaded cut to its 512 songs, over the file it came from; %u the songs
// the file holds past them.
inline constexpr char SaveLosesSongs[] =
    "この演奏リストファイルには、読み込んでいない513曲目以降の曲が %u 曲あります。"
    "保存すると、その %u 曲はファイルから失われます。最初の512曲で保存しますか？";

// Adding songs.
inline constexpr char ListFull[] = "これ以上ファイルを追加できません";
// With the folder's path in front; the text ends in a line break.
inline constexpr char CannotAccess[] = " はアクセスできません\n";
inline constexpr char NotMidiFile[] = "ドロップされたファイルはMIDIファイルではありません";
// Told once after an Add or a drop that left files out, with the total and a line per reason.
inline constexpr char LeftOut[] = "%u 個のファイルは演奏リストに追加しませんでした。";
inline constexpr char LeftOutTooLong[] = "パスが259バイトを超えるもの: %u 個";
inline constexpr char LeftOutControlByte[] = "パスに制御文字を含むもの: %u 個";

// The file dialogs: pairs of description and pattern, each piece followed by "|".
inline constexpr char ListFileFilter[] = "MIDI DATAﾌｧｲﾙ (*.mdd)|*.mdd|すべてのﾌｧｲﾙ (*.*)|*.*|";
inline constexpr char ListFileExtension[] = "mdd";
inline constexpr char MidiFileFilter[] = "MIDIファイル (*.mid;*.rmi)|*.mid;*.rmi|";
inline constexpr char MidiFileExtension[] = "mid";

} // namespace PlayListTexts
