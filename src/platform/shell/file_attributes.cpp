/*
 * Both queries use stat, which follows symbolic links: a link to a folder counts as a folder, a
 * dangling link as absent.
 */
#include "platform/shell/file_attributes.h"

#include <sys/stat.h>

std::uint32_t GetFileAttributes(const char* path) {
    struct stat info {};
    if (!path || !*path || stat(path, &info) != 0)
        return INVALID_FILE_ATTRIBUTES;
    return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

bool FileExists(const char* path) {
    struct stat info {};
    return path && *path && stat(path, &info) == 0 && !S_ISDIR(info.st_mode);
}
