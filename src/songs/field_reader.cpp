#include "songs/field_reader.h"

int FieldReader::NextByte() {
    if (Pos == End) {
        if (AtEnd)
            return EOF;
        End = std::fread(Buffer, 1, sizeof Buffer, File);
        Pos = 0;
        if (End == 0) {
            AtEnd = true;
            ReadError = std::ferror(File) != 0;
            return EOF;
        }
    }
    return Buffer[Pos++];
}

std::size_t FieldReader::Next(char* out) {
    std::size_t length = 0;
    for (int b = NextByte(); b != EOF && b != Terminator; b = NextByte()) {
        // A field longer than we keep loses its tail, but the terminator is still found, so
        // the fields after it stay in their places.
        if (length < MaxField)
            out[length++] = static_cast<char>(b);
    }
    out[length] = '\0';
    return length;
}
