// Finds a song's title in its MIDI file: the text of the first text or track-name meta event,
// as long as no meta event of type 0x04 or above comes before it. Without one, the title is
// the file's name without folder and extension.
#pragma once

#include "platform/text/max_path.h"

#include <cstddef>

inline constexpr std::size_t TitleBufferSize = MAX_PATH;

// Writes the title of the MIDI file at path into titleBuffer (TitleBufferSize bytes, at most
// 259 of text) and answers titleBuffer. A file that cannot be read gives an empty text.
const char* ReadSongTitle(const char* path, char* titleBuffer);
