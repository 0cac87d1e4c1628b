// The one owner of an open file descriptor: closed on every way out of the scope that opened it.
#pragma once

#include <utility>

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : Fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : Fd(std::exchange(other.Fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            Close();
            Fd = std::exchange(other.Fd, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return Fd; }
    bool IsOpen() const { return Fd >= 0; }
    // Hands the descriptor over; this owner forgets it.
    int Release() { return std::exchange(Fd, -1); }
    // Closes now; false when the close reported an error (a write that never reached the disk).
    bool Close();

private:
    int Fd;
};
