// A path's attributes, of which the program asks only whether it is a folder, and whether a
// file is there. Paths are bytes, handed to the system as they are.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
// The answer for a path whose attributes cannot be read: every bit set.
inline constexpr std::uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// FILE_ATTRIBUTE_DIRECTORY for a folder (also through a symbolic link), FILE_ATTRIBUTE_NORMAL
// for anything else that exists, INVALID_FILE_ATTRIBUTES when the path cannot be looked at.
std::uint32_t GetFileAttributes(const char* path);

// Tells whether a file (anything but a folder) is at path; an exact test, since a path here holds
// no wildcards.
bool FileExists(const char* path);
