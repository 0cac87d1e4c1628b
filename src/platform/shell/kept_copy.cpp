#include "platform/shell/kept_copy.h"

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first line of a copy; the numbers that follow it say what the copy guards.
constexpr char Mark[] = "sonavert kept copy 1";
// No list comes near this; a bigger "copy" is not one of ours.
constexpr std::size_t MaxCopy = 64u << 20;

std::uint64_t Checksum(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The whole of a regular file, at most limit bytes; false when it cannot be read or is longer.
bool ReadWhole(const std::string& path, int flags, std::string& bytes, std::size_t limit) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              static_cast<std::uint64_t>(info.st_size) <= limit;
    bytes.clear();
    char buffer[16384];
    while (ok) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
        ok = bytes.size() <= limit;
    }
    close(fd);
    return ok;
}

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// What a copy says of the write it guards.
struct CopyHead {
    std::uint64_t OldSize = 0, NewSize = 0, NewChecksum = 0;
    std::string File;       // the path it was written through, symbolic links resolved
    std::size_t Length = 0; // of the head itself, the file's path included
};

std::string RealPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return path;
    std::string resolved = real;
    std::free(real);
    return resolved;
}

bool ReadHead(const std::string& copy, CopyHead& head) {
    const std::size_t end = copy.find('\n');
    if (end == std::string::npos || end > 120)
        return false;
    const std::string line = copy.substr(0, end);
    char mark[32] = {};
    unsigned long long oldSize = 0, newSize = 0, checksum = 0, pathSize = 0;
    if (std::sscanf(line.c_str(), "%31[^0-9]1 %llu %llu %llx %llu", mark, &oldSize, &newSize,
                    &checksum, &pathSize) != 5 ||
        line.rfind(Mark, 0) != 0 || pathSize > copy.size() - end - 1)
        return false;
    head = {oldSize, newSize, checksum, copy.substr(end + 1, pathSize), end + 1 + pathSize};
    return copy.size() - head.Length == head.OldSize;
}

bool PutBack(const std::string& path, std::string_view bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool ok = true;
    for (std::size_t at = 0; ok && at < bytes.size();) {
        const ssize_t n = pwrite(fd, bytes.data() + at, bytes.size() - at, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        at += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = ok && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

} // namespace

std::string KeptCopyFolder(bool make) {
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        base = state;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        base = std::string(home) + "/.local/state";
    else
        return {};
    const std::string folder = base + "/sonavert";
    if (make) {
        // Each level as the base directory rules ask: the user's own, 0700 where we make it.
        for (std::size_t at = 1; at <= base.size(); ++at) {
            if (at == base.size() || base[at] == '/')
                mkdir(base.substr(0, at).c_str(), 0700);
        }
        mkdir(folder.c_str(), 0700);
    }
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        access(folder.c_str(), W_OK | X_OK) != 0)
        return {};
    return folder;
}

KeptCopy::KeptCopy(const std::string& path, const struct stat& file, bool make)
    : File(RealPath(path)) {
    const std::string folder = KeptCopyFolder(make);
    if (folder.empty())
        return;
    char name[80];
    std::snprintf(name, sizeof name, "/saving-%" PRIx64 "-%" PRIx64 ".old",
                  static_cast<std::uint64_t>(file.st_dev), static_cast<std::uint64_t>(file.st_ino));
    Name = folder + name;
}

int KeptCopy::Keep(std::string_view oldBytes, std::string_view newBytes) const {
    if (Name.empty())
        return ENOENT;
    char head[128];
    std::snprintf(head, sizeof head, "%s %zu %zu %" PRIx64 " %zu\n", Mark, oldBytes.size(),
                  newBytes.size(), Checksum(newBytes), File.size());
    // Made under another name and renamed, so that a copy that is there is whole.
    const std::string part = Name + ".part";
    const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    bool ok = WriteAll(fd, head) && WriteAll(fd, File) && WriteAll(fd, oldBytes) && fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(part.c_str(), Name.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(part.c_str());
        return error != 0 ? error : EIO;
    }
    SyncFolder(FolderOf(Name));
    return 0;
}

void KeptCopy::Drop() const {
    if (!Name.empty() && unlink(Name.c_str()) == 0)
        SyncFolder(FolderOf(Name));
}

KeptCopyCheck RestoreInterruptedWrite(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return KeptCopyCheck::Nothing;
    const KeptCopy kept(path, info, false);
    // A copy that was being made when the write was cut off: the file was not touched yet.
    if (!kept.Path().empty())
        unlink((kept.Path() + ".part").c_str());
    std::string copy;
    if (kept.Path().empty() || !ReadWhole(kept.Path(), O_RDONLY | O_NOFOLLOW, copy, MaxCopy))
        return KeptCopyCheck::Nothing;
    CopyHead head;
    std::string now;
    if (!ReadHead(copy, head) || !ReadWhole(path, O_RDONLY, now, MaxCopy)) {
        if (!ReadHead(copy, head))
            kept.Drop(); // not a copy this program wrote whole
        return KeptCopyCheck::Nothing;
    }
    // A copy is named by the inode, which a removed file hands on: it is this file's only when
    // it was written through the same path, or through another of the file's hard links.
    if (head.File != RealPath(path) && info.st_nlink < 2)
        return KeptCopyCheck::Nothing;
    const std::string_view old = std::string_view(copy).substr(head.Length);
    // The write ended, either way: the new bytes got there, or the old ones were put back.
    if ((now.size() == head.NewSize && Checksum(now) == head.NewChecksum) || now == old) {
        kept.Drop();
        return KeptCopyCheck::Nothing;
    }
    if (!PutBack(path, old))
        return KeptCopyCheck::NotRestored;
    kept.Drop();
    return KeptCopyCheck::Restored;
}
