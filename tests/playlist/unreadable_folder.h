// A folder that cannot be listed, for tests: its permissions are taken away, and while the
// object lives this thread also gives up the superuser's power to read past them (tests may
// run as root), so the folder really is unreadable. Both come back with the object.
#pragma once

#include <filesystem>
#include <linux/capability.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

class UnreadableFolder {
public:
    explicit UnreadableFolder(const std::string& path) : Path(path) {
        std::filesystem::create_directories(Path);
        std::filesystem::permissions(Path, std::filesystem::perms::none);
        Header.version = _LINUX_CAPABILITY_VERSION_3;
        Header.pid = 0;
        if (syscall(SYS_capget, &Header, Saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {Saved[0], Saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        Lowered = syscall(SYS_capset, &Header, lowered) == 0;
    }
    ~UnreadableFolder() {
        if (Lowered)
            syscall(SYS_capset, &Header, Saved);
        std::filesystem::permissions(Path, std::filesystem::perms::owner_all);
    }
    UnreadableFolder(const UnreadableFolder&) = delete;
    UnreadableFolder& operator=(const UnreadableFolder&) = delete;

private:
    std::string Path;
    __user_cap_header_struct Header{};
    __user_cap_data_struct Saved[2]{};
    bool Lowered = false;
};
