// Reads the title of any bytes as a MIDI file: never past the buffer, never more than 259.
#include "memory_file.h"
#include "songs/song_title.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFile in(data, size);
    char buffer[TitleBufferSize];
    const char* title = ReadSongTitle(in.Path.c_str(), buffer);
    if (title != buffer || std::strlen(title) >= TitleBufferSize)
        __builtin_trap();
    return 0;
}
