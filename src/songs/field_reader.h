// Reads the 0x02-terminated fields of a play-list file's bytes, one after another.
#pragma once

#include "platform/text/max_path.h"

#include <cstddef>
#include <string_view>

class FieldReader {
public:
    // The longest field kept; bytes past it, up to the terminator, are skipped.
    static constexpr std::size_t MaxField = MAX_PATH - 1;
    static constexpr unsigned char Terminator = 0x02;

    // bytes must outlive the reader.
    explicit FieldReader(std::string_view bytes) : Bytes(bytes) {}

    // Reads the next field into out (room for MaxField bytes and a NUL) and answers its
    // length. At the end of the file every further field is empty.
    std::size_t Next(char* out);

    // True when no byte is left to read.
    bool AtEndOfFile() const { return Pos >= Bytes.size(); }

private:
    std::string_view Bytes;
    std::size_t Pos = 0;
};
