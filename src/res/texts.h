// The user's texts of Sonavert, all in one place. They are UTF-8 bytes, the code page of
// this system; the play-list file header keeps its own fixed Shift-JIS bytes (songs/).
#pragma once

#include "res/version.h"

namespace Texts {

// The application name: the caption of our own message boxes.
inline constexpr char AppName[] = "Sonavert";

// Play-list file.
inline constexpr char DataReadFailed[] = "データ読み込みに失敗しました";
inline constexpr char DataFileOpenFailed[] = "データファイルが開けません";
inline constexpr char DataFileSaveFailed[] = "データファイルの保存に失敗しました";
inline constexpr char CaptionError[] = "ERROR";
inline constexpr char CaptionFileError[] = "File error";
// A file that does not begin as a play list: refused on every way in, never saved over.
inline constexpr char NotAPlayList[] =
    "このファイルは演奏リストファイル(MDDファイル)ではありません";
inline constexpr char NotAPlayListNotSaved[] =
    "このファイルは演奏リストファイル(MDDファイル)ではないため、上書きしません";
// A list whose last save was cut off (the program or the machine stopped halfway).
inline constexpr char ListRestored[] =
    "前回の保存が途中で終わっていたため、演奏リストファイルを保存前の内容に戻しました";
inline constexpr char ListNotRestored[] =
    "前回の保存が途中で終わっていた演奏リストファイルを、保存前の内容に戻せませんでした";
// Why a save failed: the last line of its box, after the file's path.
inline constexpr char ReasonPrefix[] = "理由: ";
inline constexpr char ReasonReadOnlyFile[] = "ファイルが読み取り専用です";
inline constexpr char ReasonNotPermitted[] = "ほかのユーザーのファイルで、書き込む権限がありません";
inline constexpr char ReasonFolderNotWritable[] = "フォルダーに書き込む権限がありません";
inline constexpr char ReasonNotAFile[] = "通常のファイルではありません";
inline constexpr char ReasonNoRoomForCopy[] =
    "書き込み中に元の内容を控えておく場所 ($XDG_STATE_HOME/sonavert) が使えません";
inline constexpr char ReasonDiskFull[] = "ディスクに空きがありません";
inline constexpr char ReasonTooBig[] = "ファイルの大きさの上限を超えます";
inline constexpr char ReasonQuota[] = "ディスクの使用量の上限を超えます";
inline constexpr char ReasonReadOnlyDisk[] = "読み取り専用のディスクです";
inline constexpr char ReasonNoFolder[] = "フォルダーがありません";
inline constexpr char ReasonNotAllowed[] = "アクセスが許されていません";
inline constexpr char ReasonIo[] = "ディスクの読み書きに失敗しました";
inline constexpr char ReasonNoMemory[] = "メモリが足りません";
// A list file whose count is over the 512 songs a list holds.
inline constexpr char ListTooLong[] =
    "演奏リストに入る曲は512曲までです。最初の512曲を読み込み、残りの曲は読み込んでいません";

// A list file that cannot be a list, captioned with its path: a folder, a named pipe or a
// device, or a file far bigger than any list.
inline constexpr char ListNotRegularFile[] =
    "演奏リストファイルではありません（フォルダーやデバイスなどは開けません）";
inline constexpr char ListFileTooLarge[] = "演奏リストファイルが大きすぎます（1 MiB まで）";

// Settings store.
inline constexpr char RegistryOpenFailed[] = "レジストリのオープン失敗";
inline constexpr char CaptionRegistry[] = "Registory Class";
// The details of that box: the file, then what went wrong with it.
inline constexpr char SettingsFile[] = "設定ファイル: ";
inline constexpr char SettingsNotRead[] =
    "設定ファイルを読み込めません。今回は既定の設定で動きます。理由: ";
inline constexpr char SettingsNotWritten[] =
    "設定ファイルに書き込めません。今回の設定は保存されません。理由: ";

// Buttons of the message boxes.
inline constexpr char ButtonOk[] = "OK";
inline constexpr char ButtonCancel[] = "キャンセル";
inline constexpr char ButtonYes[] = "はい(&Y)";
inline constexpr char ButtonNo[] = "いいえ(&N)";

} // namespace Texts

// The player.
namespace Texts {
inline constexpr char VersionText[] = "Sonavert ver " SONAVERT_VERSION;
// The about page's version line.
inline constexpr char AboutVersion[] = "version " SONAVERT_VERSION;
inline constexpr char Working[] = "Working...";
inline constexpr char ModeNormal[] = "Normal";
inline constexpr char ModeRandom[] = "Random";
inline constexpr char SetPlayListFile[] = "演奏リストファイルを設定してください";
inline constexpr char CannotDropSeveral[] = "複数のファイルはドロップできません";
inline constexpr char DropIsNotMdd[] = "ドロップされたファイルはMDDファイルではありません";
// After the number of songs that could not be played, while the music goes on.
inline constexpr char SongsNotPlayed[] = " 曲を演奏できませんでした";
} // namespace Texts

// Words of Qt's own dialogs that Qt's Japanese translation leaves out.
namespace DialogTexts {
inline constexpr char Folder[] = "フォルダー";
// The widest type a list's folder usually shows: the type column is made this wide.
inline constexpr char TypeSample[] = "MIDI オーディオ";
} // namespace DialogTexts
