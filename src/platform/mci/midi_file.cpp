/*
 * Turns a path into the bytes of a Standard MIDI File ready to play. Load reads the whole file
 * into memory and gives it to Check, which unwraps the RIFF form where there is one and leaves the
 * verdict on the song itself to SmfCheck::Check. The first step that fails decides the error, and
 * no state is kept between calls.
 */
#include "platform/mci/midi_file.h"

#include "platform/mci/smf_check.h"
#include "platform/shell/regular_file.h"

#include <cstdint>

namespace MidiFile {
namespace {

// Put together byte by byte, so the host's byte order and the alignment do not matter: 10 02 00 00
// gives 0x0210. The caller makes sure that four bytes are there from at on.
std::uint32_t Little32(std::string_view bytes, std::size_t at) {
    return std::uint32_t{static_cast<unsigned char>(bytes[at])} |
           (std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 8) |
           (std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(bytes[at + 3])} << 24);
}

// Only a regular file is read, and no more than a song can be: a pipe or a device is never
// opened for reading, so no song holds the player up.
MciError ReadAll(const char* path, std::string& bytes) {
    switch (ReadWholeFile(path, MaxFileSize, bytes)) {
    case RegularFile::Ok:
        return MCIERR_NONE;
    case RegularFile::Missing:
        return MCIERR_FILE_NOT_FOUND;
    case RegularFile::NotRegular:
        return MCIERR_NOT_MIDI_FILE;
    case RegularFile::TooLarge:
        return MCIERR_UNSUPPORTED_MIDI_FILE;
    case RegularFile::Unreadable:
        break;
    }
    return MCIERR_FILE_UNREADABLE;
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
        // Compared with what is left, not by adding length to pos, so a huge length cannot
        // overflow the sum. pos never passes the file's end, so the subtraction cannot wrap
        // either.
        if (length > file.size() - pos)
            return false;
        if (id == "data") {
            data = file.substr(pos, length);
            return true;
        }
        // Chunks are padded to an even length.
        pos += length;
        // A last chunk of odd length may end the file without its pad byte; pos then stays at the
        // end and the loop stops.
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
