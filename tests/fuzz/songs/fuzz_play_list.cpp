// Loads any bytes as a play-list file, then checks that what was loaded writes out and loads
// back unchanged.
#include "memory_file.h"
#include "songs/play_list_data.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFile in(data, size);
    PlayListData list(in.Path.c_str());
    if (list.Count > PlayListData::Capacity ||
        std::strlen(list.GetTitle()) > PlayListData::MaxTitle)
        __builtin_trap();

    PlayListData copy;
    copy.SetTitle(list.GetTitle());
    for (std::uint32_t i = 0; i < list.Count; ++i) {
        if (std::strlen(list.GetPath(static_cast<int>(i))) > PlayListData::MaxPath ||
            !copy.Add(list.GetPath(static_cast<int>(i))))
            __builtin_trap();
    }
    // The writer puts its new file beside the old one, so it needs a real folder.
    char name[] = "/dev/shm/fuzz-list-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        __builtin_trap();
    close(fd);
    std::strcpy(copy.FileName, name);
    if (!copy.Write())
        __builtin_trap();
    PlayListData back(name);
    unlink(name);
    if (back.Count != list.Count || std::strcmp(back.GetTitle(), list.GetTitle()) != 0)
        __builtin_trap();
    for (std::uint32_t i = 0; i < list.Count; ++i) {
        if (std::strcmp(back.GetPath(static_cast<int>(i)), list.GetPath(static_cast<int>(i))) != 0)
            __builtin_trap();
    }
    return 0;
}
