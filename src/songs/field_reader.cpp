#include "songs/field_reader.h"

#include <algorithm>
#include <cstring>

bool FieldReader::Fill() {
    if (AtEnd)
        return false;
    End = std::fread(Buffer, 1, sizeof Buffer, File);
    Pos = 0;
    if (End == 0) {
        AtEnd = true;
        ReadError = std::ferror(File) != 0;
        return false;
    }
    return true;
}

std::size_t FieldReader::Next(char* out) {
    std::size_t length = 0;
    for (;;) {
        if (Pos == End && !Fill())
            break;
        const unsigned char* start = Buffer + Pos;
        const std::size_t available = End - Pos;
        const auto* stop =
            static_cast<const unsigned char*>(std::memchr(start, Terminator, available));
        const std::size_t run = stop ? static_cast<std::size_t>(stop - start) : available;
        // A field longer than we keep loses its tail, but the terminator is still found, so
        // the fields after it stay in their places.
        const std::size_t kept = std::min(run, MaxField - length);
        std::memcpy(out + length, start, kept);
        length += kept;
        Pos += run;
        if (stop) {
            ++Pos; // the terminator itself
            break;
        }
    }
    out[length] = '\0';
    return length;
}
