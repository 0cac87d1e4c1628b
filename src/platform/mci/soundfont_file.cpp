/*
 * Tells whether a file is a SoundFont and counts its presets from chunk headers alone, without
 * loading the sounds. The search narrows step by step: the RIFF header bounds the file, FindList
 * finds the pdta list inside it, and FindChunk finds phdr inside that list. Reads go through
 * ReadAt at explicit offsets, so the steps share no file position.
 */
#include "platform/mci/soundfont_file.h"

#include "platform/shell/regular_file.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

// The size of one preset header.
constexpr std::uint64_t PresetHeaderBytes = 38;

std::uint32_t Little(const unsigned char* bytes) {
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t{bytes[3]} << 24);
}

bool ReadAt(int fd, std::uint64_t offset, unsigned char* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        // pread may deliver less than asked, so the loop continues after the bytes it has; end of
        // file or an error fails the whole read.
        const ssize_t got =
            ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Finds the chunk id among the chunks
// from begin to end; answers its data's offset and size.
bool FindChunk(int fd, std::uint64_t begin, std::uint64_t end, const char* id,
               std::uint64_t& offset, std::uint32_t& size) {
    std::uint64_t at = begin;
    while (at + 8 <= end) {
        unsigned char header[8];
        if (!ReadAt(fd, at, header, sizeof header))
            return false;
        const std::uint32_t length = Little(header + 4);
        if (std::memcmp(header, id, 4) == 0) {
            offset = at + 8;
            size = length;
            // A matching chunk that runs past end ends the search with false, though offset and
            // size are already set; use them only on true.
            return offset + length <= end;
        }
        at += 8 + length + (length & 1);
    }
    return false;
}

// The data of LIST chunk of type type among the chunks from begin to end.
bool FindList(int fd, std::uint64_t begin, std::uint64_t end, const char* type,
              std::uint64_t& offset, std::uint32_t& size) {
    std::uint64_t at = begin;
    while (at + 12 <= end) {
        unsigned char header[12];
        if (!ReadAt(fd, at, header, sizeof header))
            return false;
        const std::uint32_t length = Little(header + 4);
        if (std::memcmp(header, "LIST", 4) == 0 && std::memcmp(header + 8, type, 4) == 0) {
            offset = at + 12;
            // The list's length includes its four type bytes, which lie before offset: a length of
            // 100 leaves 96 bytes of chunks.
            size = length >= 4 ? length - 4 : 0;
            return offset + size <= end;
        }
        at += 8 + length + (length & 1);
    }
    return false;
}

} // namespace

SoundFontFacts SoundFontFacts::Of(const std::string& path) {
    SoundFontFacts facts;
    FileDescriptor file;
    std::uint64_t fileSize = 0;
    switch (OpenRegularFile(path.c_str(), file, &fileSize)) {
    case RegularFile::Ok:
        break;
    case RegularFile::Missing:
        facts.State = Status::Missing;
        return facts;
    case RegularFile::Unreadable:
        facts.State = Status::Unreadable;
        return facts;
    default:
        facts.State = Status::NotSoundFont;
        return facts;
    }
    facts.State = Status::NotSoundFont;
    unsigned char header[12];
    if (fileSize < sizeof header || !ReadAt(file.Get(), 0, header, sizeof header) ||
        std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "sfbk", 4) != 0)
        return facts;
    // The RIFF length counts from byte 8. The smaller bound keeps the search inside a truncated
    // file and out of bytes that follow the RIFF chunk.
    const std::uint64_t end =
        std::min<std::uint64_t>(fileSize, 8 + std::uint64_t{Little(header + 4)});
    std::uint64_t pdta = 0, phdr = 0;
    std::uint32_t pdtaSize = 0, phdrSize = 0;
    if (!FindList(file.Get(), 12, end, "pdta", pdta, pdtaSize) ||
        !FindChunk(file.Get(), pdta, pdta + pdtaSize, "phdr", phdr, phdrSize))
        return facts;
    // The table ends with a terminal record, which is no preset.
    if (phdrSize % PresetHeaderBytes != 0 || phdrSize < PresetHeaderBytes)
        return facts;
    facts.State = Status::Ok;
    // A table of 114 bytes holds three records, so two presets; one of 38 bytes holds the terminal
    // record alone and gives 0.
    facts.Presets = static_cast<int>(phdrSize / PresetHeaderBytes) - 1;
    return facts;
}
