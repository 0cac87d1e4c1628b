#include "platform/shell/regular_file.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool FileDescriptor::Close() {
    if (Fd < 0)
        return true;
    const int fd = std::exchange(Fd, -1);
    // A close interrupted by a signal has still closed the descriptor on Linux: never again.
    return ::close(fd) == 0 || errno == EINTR;
}

namespace {

RegularFile FromErrno(int error) {
    return error == ENOENT || error == ENOTDIR ? RegularFile::Missing : RegularFile::Unreadable;
}

// The kind again, on the descriptor opened without blocking (a file swapped for a pipe since
// the look at its name is still refused); a regular file goes back to blocking reads and
// writes, which never wait for long, and into file.
RegularFile TakeIfRegular(FileDescriptor& opened, FileDescriptor& file, struct stat& info) {
    if (::fstat(opened.Get(), &info) != 0)
        return RegularFile::Unreadable;
    if (!S_ISREG(info.st_mode))
        return RegularFile::NotRegular;
    const int flags = ::fcntl(opened.Get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(opened.Get(), F_SETFL, flags & ~O_NONBLOCK);
    file = std::move(opened);
    return RegularFile::Ok;
}

} // namespace

RegularFile OpenRegularFile(const char* path, FileDescriptor& file, std::uint64_t* size) {
    file.Close();
    if (path == nullptr || *path == '\0')
        return RegularFile::Missing;
    // The kind first: opening some devices does something by itself (a tape rewinds, a
    // watchdog starts), and a pipe opened for reading waits for a writer.
    struct stat named {};
    if (::stat(path, &named) != 0)
        return FromErrno(errno);
    if (!S_ISREG(named.st_mode))
        return RegularFile::NotRegular;
    // Not blocking, so whatever stands at the path by now cannot hold the open up.
    FileDescriptor opened(::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!opened.IsOpen())
        return FromErrno(errno);
    struct stat info {};
    if (const RegularFile kind = TakeIfRegular(opened, file, info); kind != RegularFile::Ok)
        return kind;
    if (size)
        *size = static_cast<std::uint64_t>(info.st_size);
    return RegularFile::Ok;
}

RegularFile ReadWholeFile(const char* path, std::size_t maxBytes, std::string& bytes) {
    bytes.clear();
    FileDescriptor file;
    std::uint64_t size = 0;
    if (const RegularFile opened = OpenRegularFile(path, file, &size); opened != RegularFile::Ok)
        return opened;
    if (size > maxBytes)
        return RegularFile::TooLarge;
    bytes.reserve(static_cast<std::size_t>(size));
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            bytes.clear();
            return RegularFile::Unreadable;
        }
        if (got == 0)
            break;
        if (static_cast<std::size_t>(got) > maxBytes - bytes.size()) {
            bytes.clear(); // it grew while we read it
            return RegularFile::TooLarge;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return RegularFile::Ok;
}

bool IsRegularFile(const char* path) {
    struct stat info {};
    return path != nullptr && *path != '\0' && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

RegularFile CreateRegularFile(const char* path, FileDescriptor& file) {
    file.Close();
    if (path == nullptr || *path == '\0')
        return RegularFile::Missing;
    struct stat named {};
    if (::stat(path, &named) == 0 && !S_ISREG(named.st_mode))
        return RegularFile::NotRegular;
    // A pipe that took the file's place meanwhile fails this open (no reader) at once.
    FileDescriptor opened(
        ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
    if (!opened.IsOpen())
        return errno == ENXIO ? RegularFile::NotRegular : FromErrno(errno);
    struct stat info {};
    return TakeIfRegular(opened, file, info);
}

void IgnoreFileSizeSignal() {
    struct sigaction current {};
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, nullptr);
    }
}
