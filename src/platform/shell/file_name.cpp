#include "platform/shell/file_name.h"

#include <cstring>

const char* FileNamePart(const char* path) {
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
