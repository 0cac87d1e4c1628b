// While the object lives, this thread gives up the superuser's power to read and write past
// file permissions (tests may run as root), so a folder without permissions really is closed
// to it. The power comes back with the object.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class NoFileOverride {
public:
    NoFileOverride() {
        Header.version = _LINUX_CAPABILITY_VERSION_3;
        Header.pid = 0;
        if (syscall(SYS_capget, &Header, Saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {Saved[0], Saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        Lowered = syscall(SYS_capset, &Header, lowered) == 0;
    }
    ~NoFileOverride() {
        if (Lowered)
            syscall(SYS_capset, &Header, Saved);
    }
    NoFileOverride(const NoFileOverride&) = delete;
    NoFileOverride& operator=(const NoFileOverride&) = delete;

private:
    __user_cap_header_struct Header{};
    __user_cap_data_struct Saved[2]{};
    bool Lowered = false;
};
