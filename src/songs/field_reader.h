// Reads the 0x02-terminated fields of a play-list file, one after another.
#pragma once

#include "platform/text/max_path.h"

#include <cstddef>
#include <cstdio>

class FieldReader {
public:
    // The longest field kept; bytes past it, up to the terminator, are skipped.
    static constexpr std::size_t MaxField = MAX_PATH - 1;
    static constexpr unsigned char Terminator = 0x02;

    explicit FieldReader(std::FILE* file) : File(file) {}

    // Reads the next field into out (room for MaxField bytes and a NUL) and answers its
    // length. At the end of the file every further field is empty.
    std::size_t Next(char* out);

    // True when no byte is left to read.
    bool AtEndOfFile() { return Pos == End && !Fill(); }

    // True when reading failed for another reason than the end of the file.
    bool Failed() const { return ReadError; }

private:
    // Reads the next block; false at the end of the file.
    bool Fill();

    std::FILE* File;
    unsigned char Buffer[16384];
    std::size_t Pos = 0;
    std::size_t End = 0;
    bool AtEnd = false;
    bool ReadError = false;
};
