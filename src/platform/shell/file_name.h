// The parts of a path that the program judges files by.
#pragma once

#include <string>

// The extension of the file's name, from its last dot to the end, with its ASCII letters in
// upper case (".MID" for "Song.mid"); empty when the name has no dot. A dot in a folder's name
// does not count.
std::string UpperExtension(const char* path);
