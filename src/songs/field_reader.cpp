#include "songs/field_reader.h"

#include <algorithm>
#include <cstring>

std::size_t FieldReader::Next(char* out) {
    const std::string_view rest = Bytes.substr(std::min(Pos, Bytes.size()));
    const std::size_t stop = rest.find(static_cast<char>(Terminator));
    const std::size_t run = stop == std::string_view::npos ? rest.size() : stop;
    // A field longer than we keep loses its tail, but the terminator is still found, so the
    // fields after it stay in their places.
    const std::size_t kept = std::min(run, MaxField);
    std::memcpy(out, rest.data(), kept);
    out[kept] = '\0';
    Pos += run + (stop == std::string_view::npos ? 0 : 1);
    return kept;
}
