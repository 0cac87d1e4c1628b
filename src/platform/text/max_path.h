// The size of the program's fixed text buffers: a path, a title, a caption or a setting's text
// holds at most MAX_PATH - 1 bytes and its terminating zero. The play-list files and settings
// made on Windows keep to it, so the same bound holds here.
#pragma once

#include <cstddef>

inline constexpr std::size_t MAX_PATH = 260;
