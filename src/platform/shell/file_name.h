// The parts of a path that the program judges files by.
#pragma once

#include <string>

// The file's name: the text after the path's last folder separator (all of it without one).
const char* FileNamePart(const char* path);

// The extension of the file's name, from its last dot to the end, with its ASCII letters in
// upper case (".MID" for "Song.mid"); empty when the name has no dot. A dot in a folder's name
// does not count.
std::string UpperExtension(const char* path);
