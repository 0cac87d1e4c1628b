// The fuzzed bytes as a file with a path, kept in memory so no run touches the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size) {
        Fd = memfd_create("fuzz", 0);
        if (Fd < 0)
            __builtin_trap();
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = write(Fd, data + done, size - done);
            if (n <= 0)
                __builtin_trap();
            done += static_cast<std::size_t>(n);
        }
        Path = "/proc/self/fd/" + std::to_string(Fd);
    }
    ~MemoryFile() { close(Fd); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string Path;

private:
    int Fd = -1;
};
