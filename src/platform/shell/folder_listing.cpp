#include "platform/shell/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Whether the entry is a folder; the entry's own type answers without a look at the file
// unless the file system gives none, or it is a link, whose target decides.
bool IsFolder(int folder, const dirent& entry) {
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK)
        return false;
    struct stat info {};
    return fstatat(folder, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

bool FolderListing::Read(const std::string& path) {
    List.clear();
    DIR* folder = opendir(path.c_str());
    if (!folder)
        return false;
    const int fd = dirfd(folder);
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        closedir(folder);
        return false;
    }
    Id = FolderIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
    while (const dirent* entry = readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        List.push_back(FolderEntry{std::string(name), IsFolder(fd, *entry)});
    }
    closedir(folder);
    return true;
}
