// Finding on this system the songs of a list made on Windows. Such a list names its songs by
// Windows paths ("C:\Users\me\Music\曲\一.mid", often in Shift-JIS), which name nothing here;
// the songs are usually copied along with the list, or live under a folder that the user
// names as standing for a Windows folder.
#pragma once

#include <string>
#include <vector>

// A Windows folder (its prefix, matched without regard to case; "\" and "/" both separate)
// and the folder of this system that stands for it.
struct FolderMapping {
    std::string Windows;
    std::string Local;
};

// The file to play for the song path of the list in listFile. A path that exists, or that
// does not look like a Windows path, is the answer itself. Otherwise the file is looked for,
// in this order: under the mapped folders, then under the list's own folder by the longest
// trailing part of the path that exists there ("曲\一.mid" as LISTDIR/曲/一.mid, then
// LISTDIR/一.mid). Each part of the path matches a name without regard to case, and where
// several do (a folder holding both "MIDI" and "midi") each is looked in; names that are not
// UTF-8 are read as Shift-JIS (CP932) and compared as text. When nothing is found the
// answer is path, unchanged.
std::string LocateSongFile(const std::string& path, const std::string& listFile,
                           const std::vector<FolderMapping>& mappings);
