#include "platform/shell/file_name.h"

#include "platform/text/utf8.h"

#include <cstring>

namespace {

bool IsCp932Lead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool HasDrive(std::string_view path) {
    if (path.size() < 2 || path[1] != ':')
        return false;
    const auto first = static_cast<unsigned char>(path[0]);
    return (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
}

// Where the name part of a Windows path starts: after its last backslash or slash. In
// Shift-JIS the second byte of a character can be 0x5C, so the bytes are walked a character
// at a time unless they are UTF-8, where 0x5C is always a backslash.
std::size_t WindowsNameStart(std::string_view path, bool* backslash = nullptr) {
    const bool utf8 = Utf8::IsValid(path);
    // "C:song.mid" names a file in the drive's current folder.
    std::size_t start = HasDrive(path) ? 2 : 0;
    if (backslash)
        *backslash = false;
    for (std::size_t i = start; i < path.size(); ++i) {
        const auto b = static_cast<unsigned char>(path[i]);
        if (!utf8 && IsCp932Lead(b) && i + 1 < path.size()) {
            ++i;
            continue;
        }
        if (b == '\\' && backslash)
            *backslash = true;
        if (b == '\\' || b == '/')
            start = i + 1;
    }
    return start;
}

} // namespace

bool LooksLikeWindowsPath(std::string_view path) {
    if (path.empty() || path[0] == '/')
        return false;
    if (HasDrive(path))
        return true;
    bool backslash = false;
    WindowsNameStart(path, &backslash);
    return backslash;
}

const char* FileNamePart(const char* path) {
    if (LooksLikeWindowsPath(path))
        return path + WindowsNameStart(path);
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

std::string UpperExtension(const char* path) {
    const char* name = FileNamePart(path);
    const char* dot = std::strrchr(name, '.');
    if (!dot)
        return std::string();
    std::string extension = dot;
    for (char& c : extension) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return extension;
}
