// Loads any bytes as a play-list file, then checks that what was loaded writes out and loads
// back unchanged. A stored path with a control byte in it loads, but Add refuses to take such
// a path anew, so the copy holds the others.
#include "memory_file.h"
#include "songs/play_list_data.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFile in(data, size);
    PlayListData list(in.Path.c_str());
    if (list.Count > PlayListData::Capacity ||
        std::strlen(list.GetTitle()) > PlayListData::MaxTitle)
        __builtin_trap();

    PlayListData copy;
    copy.SetTitle(list.GetTitle());
    std::vector<std::string> kept;
    for (std::uint32_t i = 0; i < list.Count; ++i) {
        const char* path = list.GetPath(static_cast<int>(i));
        const PathFault fault = PlayListData::CheckPath(path);
        if (fault == PathFault::TooLong || copy.Add(path) != (fault == PathFault::None))
            __builtin_trap();
        if (fault == PathFault::None)
            kept.emplace_back(path);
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
    if (back.Count != kept.size() || std::strcmp(back.GetTitle(), list.GetTitle()) != 0)
        __builtin_trap();
    for (std::uint32_t i = 0; i < back.Count; ++i) {
        if (back.GetPath(static_cast<int>(i)) != kept[i])
            __builtin_trap();
    }
    return 0;
}
