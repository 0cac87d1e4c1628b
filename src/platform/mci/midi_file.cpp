#include "platform/mci/midi_file.h"

#include "platform/mci/smf_check.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace MidiFile {
namespace {

std::uint32_t Little32(std::string_view bytes, std::size_t at) {
    return std::uint32_t{static_cast<unsigned char>(bytes[at])} |
           (std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 8) |
           (std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(bytes[at + 3])} << 24);
}

// Closes the descriptor on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : Fd(fd) {}
    ~FileDescriptor() {
        if (Fd >= 0)
            ::close(Fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return Fd; }

private:
    int Fd;
};

MciError ReadAll(const char* path, std::string& bytes) {
    const FileDescriptor file(::open(path, O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? MCIERR_FILE_NOT_FOUND
                                                     : MCIERR_FILE_UNREADABLE;
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        return MCIERR_FILE_UNREADABLE;
    if (!S_ISREG(info.st_mode))
        return MCIERR_NOT_MIDI_FILE;
    if (static_cast<std::uint64_t>(info.st_size) > MaxFileSize)
        return MCIERR_UNSUPPORTED_MIDI_FILE;
    bytes.clear();
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return MCIERR_FILE_UNREADABLE;
        }
        if (got == 0)
            break;
        if (bytes.size() + static_cast<std::size_t>(got) > MaxFileSize)
            return MCIERR_UNSUPPORTED_MIDI_FILE; // it grew while we read it
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return MCIERR_NONE;
}

} // namespace

bool IsRmid(std::string_view file) {
    return file.size() >= 12 && file.substr(0, 4) == "RIFF" && file.substr(8, 4) == "RMID";
}

bool RmidData(std::string_view file, std::string_view& data) {
    if (!IsRmid(file))
        return false;
    std::size_t pos = 12;
    while (file.size() - pos >= 8) {
        const std::string_view id = file.substr(pos, 4);
        const std::uint32_t length = Little32(file, pos + 4);
        pos += 8;
        if (length > file.size() - pos)
            return false;
        if (id == "data") {
            data = file.substr(pos, length);
            return true;
        }
        // Chunks are padded to an even length.
        pos += length;
        if ((length & 1) != 0 && pos < file.size())
            ++pos;
    }
    return false;
}

MciError Check(std::string_view file, std::string& smf) {
    if (IsRmid(file)) {
        std::string_view data;
        if (!RmidData(file, data))
            return MCIERR_NOT_MIDI_FILE;
        return SmfCheck::Check(data, &smf);
    }
    return SmfCheck::Check(file, &smf);
}

MciError Load(const char* path, std::string& smf) {
    if (path == nullptr || *path == '\0')
        return MCIERR_FILE_NOT_FOUND;
    std::string bytes;
    const MciError error = ReadAll(path, bytes);
    if (error != MCIERR_NONE)
        return error;
    return Check(bytes, smf);
}

} // namespace MidiFile
