// The parts of a path that the program judges files by.
#pragma once

#include <string>
#include <string_view>

// A path the way Windows writes it, as lists made there hold them: a drive letter ("C:\..."),
// or a backslash between folder and name ("\\server\share\..."). A path of this system
// starts with "/" and is never taken for one, whatever its names hold.
bool LooksLikeWindowsPath(std::string_view path);

// The file's name: the text after the path's last folder separator (all of it without one).
// In a Windows path both the backslash and the slash separate, and a Shift-JIS character whose
// second byte is 0x5C is not cut.
const char* FileNamePart(const char* path);

// The extension of the file's name, from its last dot to the end, with its ASCII letters in
// upper case (".MID" for "Song.mid"); empty when the name has no dot. A dot in a folder's name
// does not count.
std::string UpperExtension(const char* path);
