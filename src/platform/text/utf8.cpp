#include "platform/text/utf8.h"

#include <cstring>

namespace Utf8 {
namespace {

// Length of the sequence starting at bytes[i] as its first byte announces it, or 0 when it is
// malformed. Only the bytes before end are looked at, so a sequence that end cuts short
// answers its whole length.
std::size_t SequenceLength(std::string_view bytes, std::size_t i, std::size_t end) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0)
            low = 0xA0; // overlong
        if (b0 == 0xED)
            high = 0x9F; // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0)
            low = 0x90; // overlong
        if (b0 == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < length && i + k < end; ++k) {
        const auto b = static_cast<unsigned char>(bytes[i + k]);
        const unsigned char lo = k == 1 ? low : 0x80;
        const unsigned char hi = k == 1 ? high : 0xBF;
        if (b < lo || b > hi)
            return 0;
    }
    return length;
}

// Shift-JIS (CP932) lead bytes: a character that starts with one of them takes two bytes.
bool IsShiftJisLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The largest length <= limit that ends between two Shift-JIS characters.
std::size_t ShiftJisCutPoint(std::string_view bytes, std::size_t limit) {
    std::size_t cut = 0;
    while (cut < limit) {
        const std::size_t n = IsShiftJisLead(static_cast<unsigned char>(bytes[cut])) ? 2 : 1;
        if (cut + n > limit)
            break;
        cut += n;
    }
    return cut;
}

} // namespace

bool IsValid(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = SequenceLength(bytes, i, bytes.size());
        if (n == 0 || i + n > bytes.size())
            return false;
        i += n;
    }
    return true;
}

std::size_t CutPoint(std::string_view bytes, std::size_t limit) {
    if (bytes.size() <= limit)
        return bytes.size();
    // Only the kept bytes are ever decoded, so what counts is whether they are UTF-8: a
    // character that the limit splits is left out whole.
    std::size_t cut = 0;
    while (cut < limit) {
        const std::size_t n = SequenceLength(bytes, cut, limit);
        if (n == 0)
            return ShiftJisCutPoint(bytes, limit);
        if (cut + n > limit)
            break;
        cut += n;
    }
    return cut;
}

std::size_t CopyCut(char* out, std::size_t size, std::string_view text) {
    const std::size_t length = CutPoint(text, size - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
    return length;
}

} // namespace Utf8
