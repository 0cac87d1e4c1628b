// UTF-8 checks on raw bytes. Kept free of Qt so that the play-list code can use them too.
#pragma once

#include <cstddef>
#include <string_view>

namespace Utf8 {

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF, no sequence cut short.
bool IsValid(std::string_view bytes);

// The largest length <= limit at which the text can be cut without splitting a character:
// between UTF-8 characters when the bytes before the limit are UTF-8, else between Shift-JIS
// (CP932) characters, so that no lead byte is left without its second byte.
std::size_t CutPoint(std::string_view bytes, std::size_t limit);

// Copies text into out (size bytes, size > 0), cut at CutPoint(text, size - 1) and
// NUL-terminated; answers the bytes copied.
std::size_t CopyCut(char* out, std::size_t size, std::string_view text);

} // namespace Utf8
