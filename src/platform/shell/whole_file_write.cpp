#include "platform/shell/whole_file_write.h"

#include "platform/shell/file_descriptor.h"
#include "platform/shell/kept_copy.h"
#include "platform/shell/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

bool WriteAt(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t n = pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
    return true;
}

bool ReadAll(int fd, std::string& bytes) {
    bytes.clear();
    char buffer[16384];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
}

// The file's whole contents become bytes; false when they could not all reach the disk.
bool PutContents(int fd, std::string_view bytes) {
    return WriteAt(fd, bytes, 0) && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
           fsync(fd) == 0;
}

bool BeginsAsOurs(std::string_view bytes, std::string_view mustBeginWith) {
    return bytes.empty() || bytes.substr(0, mustBeginWith.size()) == mustBeginWith;
}

// The start of the file at fd, as much of it as mustBeginWith needs.
bool FileBeginsAsOurs(int fd, std::string_view mustBeginWith) {
    std::string start(mustBeginWith.size(), '\0');
    ssize_t n;
    do
        n = pread(fd, start.data(), start.size(), 0);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return false;
    start.resize(static_cast<std::size_t>(n));
    return BeginsAsOurs(start, mustBeginWith);
}

// A leftover temporary file is ours to remove only when it is a plain file of this user that
// is empty or begins as our files do; anything else there is left alone.
bool IsOurLeftover(const std::string& path, std::string_view bytes) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid())
        return false;
    if (info.st_size == 0)
        return true;
    const std::size_t want = std::min<std::size_t>(bytes.size(), 16);
    if (want == 0)
        return false;
    FileDescriptor in(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    char start[16];
    return in.Get() >= 0 && pread(in.Get(), start, want, 0) == static_cast<ssize_t>(want) &&
           std::memcmp(start, bytes.data(), want) == 0;
}

// Earlier versions left "NAME.new0" to "NAME.new99" behind after a crash; they go too.
void RemoveOldLeftovers(const std::string& target, std::string_view bytes) {
    for (int i = 0; i < 100; ++i) {
        const std::string name = target + ".new" + std::to_string(i);
        if (IsOurLeftover(name, bytes))
            unlink(name.c_str());
    }
}

// Opens the one temporary file of target, removing a leftover of ours first; -1 (errno set)
// when it cannot be made.
int OpenTemporary(const std::string& temp, std::string_view bytes) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
        if (!IsOurLeftover(temp, bytes))
            return -1;
        unlink(temp.c_str());
    }
    errno = EEXIST;
    return -1;
}

enum class RenameOutcome { Written, Failed, NotPossible };

// The new bytes through the temporary file, renamed over target. For an existing file, old
// holds its status, whose mode and group the new file takes; NotPossible when it cannot.
RenameOutcome WriteByRename(const std::string& target, std::string_view bytes,
                            const struct stat* old) {
    const std::string temp = TemporaryFileOf(target);
    FileDescriptor fd(OpenTemporary(temp, bytes));
    if (fd.Get() < 0)
        return RenameOutcome::NotPossible;
    struct Remove {
        const std::string& Name;
        bool Keep = false;
        ~Remove() {
            if (!Keep)
                unlink(Name.c_str());
        }
    } remove{temp};
    if (old) {
        struct stat made {};
        if (fstat(fd.Get(), &made) != 0 ||
            (made.st_gid != old->st_gid &&
             fchown(fd.Get(), static_cast<uid_t>(-1), old->st_gid) != 0) ||
            fchmod(fd.Get(), old->st_mode & 07777) != 0)
            return RenameOutcome::NotPossible;
    } else {
        // A new file gets the mode an ordinary new file of this user would get.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd.Get(), 0666 & ~mask);
    }
    if (!PutContents(fd.Get(), bytes) || !fd.Close())
        return RenameOutcome::Failed;
    if (rename(temp.c_str(), target.c_str()) != 0)
        return RenameOutcome::Failed;
    remove.Keep = true;
    return RenameOutcome::Written;
}

// The new bytes into the file itself, for a file that a rename would change. The old bytes are
// kept first in a copy of their own (KeepCopy), so that at every instant either the file or
// that copy holds the old list whole; the copy goes once the new bytes are on disk. When the new
// bytes cannot be finished the old ones are written back at once.
WriteResult WriteInPlace(const std::string& target, std::string_view bytes,
                         std::string_view mustBeginWith) {
    FileDescriptor fd(open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    std::string oldBytes;
    struct stat info {};
    if (fd.Get() < 0 || fstat(fd.Get(), &info) != 0 || !ReadAll(fd.Get(), oldBytes))
        return {WholeFileWrite::CannotOpen, WriteFault::System, errno};
    if (!BeginsAsOurs(oldBytes, mustBeginWith))
        return {WholeFileWrite::NotReplaced, WriteFault::NotOurs, 0};
    const KeptCopy copy(target, info);
    if (const int error = copy.Keep(oldBytes, bytes); error != 0)
        return {WholeFileWrite::Failed, WriteFault::NoRoomForCopy, error};
    if (PutContents(fd.Get(), bytes)) {
        if (!fd.Close())
            return {WholeFileWrite::Failed, WriteFault::System, errno};
        copy.Drop();
        return {WholeFileWrite::Written, WriteFault::None, 0};
    }
    const int error = errno;
    // The old bytes fit where they were before, so they go back even on a full disk.
    if (PutContents(fd.Get(), oldBytes))
        copy.Drop();
    return {WholeFileWrite::Failed, WriteFault::System, error};
}

// A symbolic link is written through, so it stays a link to the list it names.
std::string Target(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_symlink(path, error))
        return path;
    const fs::path resolved = fs::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::string TemporaryFileOf(const std::string& path) {
    return path + ".new";
}

namespace {

WriteResult FromRename(RenameOutcome outcome, int error, WriteFault cannotOpen) {
    switch (outcome) {
    case RenameOutcome::Written:
        return {};
    case RenameOutcome::Failed:
        return {WholeFileWrite::Failed, WriteFault::System, error};
    case RenameOutcome::NotPossible:
        break;
    }
    return {WholeFileWrite::CannotOpen, error == EACCES ? cannotOpen : WriteFault::System, error};
}

} // namespace

WriteResult WriteWholeFile(const std::string& path, std::string_view bytes,
                           std::string_view mustBeginWith) {
    IgnoreFileSizeSignal();
    const std::string target = Target(path);
    struct stat old {};
    if (stat(target.c_str(), &old) != 0) {
        if (errno != ENOENT)
            return {WholeFileWrite::CannotOpen, WriteFault::System, errno};
        RemoveOldLeftovers(target, bytes);
        const RenameOutcome outcome = WriteByRename(target, bytes, nullptr);
        return FromRename(outcome, errno, WriteFault::FolderNotWritable);
    }
    if (!S_ISREG(old.st_mode))
        return {WholeFileWrite::CannotOpen, WriteFault::NotAFile, 0};
    // The file's own permission decides, not its folder's: a list made read-only stays so.
    if (FileDescriptor probe(open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
        probe.Get() < 0) {
        const int error = errno;
        const WriteFault fault = error != EACCES && error != EPERM ? WriteFault::System
                                 : old.st_uid == geteuid()         ? WriteFault::ReadOnlyFile
                                                                   : WriteFault::NotPermitted;
        return {WholeFileWrite::CannotOpen, fault, error};
    }
    if (!mustBeginWith.empty()) {
        FileDescriptor in(open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (in.Get() < 0)
            return {WholeFileWrite::CannotOpen, WriteFault::System, errno};
        if (!FileBeginsAsOurs(in.Get(), mustBeginWith))
            return {WholeFileWrite::NotReplaced, WriteFault::NotOurs, 0};
    }
    RemoveOldLeftovers(target, bytes);
    const bool renameKeepsAll =
        old.st_uid == geteuid() && old.st_nlink == 1 &&
        faccessat(AT_FDCWD, FolderOf(target).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    if (renameKeepsAll) {
        const RenameOutcome outcome = WriteByRename(target, bytes, &old);
        if (outcome != RenameOutcome::NotPossible)
            return FromRename(outcome, errno, WriteFault::System);
    }
    // A write of ours cut off earlier is undone first, so that the copy kept now is of a list.
    RestoreInterruptedWrite(target);
    return WriteInPlace(target, bytes, mustBeginWith);
}
