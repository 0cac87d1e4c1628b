// Bytes as the tests of the MIDI readers print and compare them: "F0 41 10 ...".
#pragma once

#include <string>
#include <string_view>

inline std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (char c : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[static_cast<unsigned char>(c) >> 4];
        text += digits[static_cast<unsigned char>(c) & 15];
    }
    return text;
}
