// A folder that cannot be listed, for tests: its permissions are taken away, and while the
// object lives this thread also gives up the superuser's power to read past them (tests may
// run as root), so the folder really is unreadable. Both come back with the object.
#pragma once

#include "no_file_override.h"

#include <filesystem>
#include <memory>
#include <string>

class UnreadableFolder {
public:
    explicit UnreadableFolder(const std::string& path) : Path(path) {
        std::filesystem::create_directories(Path);
        std::filesystem::permissions(Path, std::filesystem::perms::none);
        Override = std::make_unique<NoFileOverride>();
    }
    ~UnreadableFolder() {
        Override.reset();
        std::filesystem::permissions(Path, std::filesystem::perms::owner_all);
    }
    UnreadableFolder(const UnreadableFolder&) = delete;
    UnreadableFolder& operator=(const UnreadableFolder&) = delete;

private:
    std::string Path;
    std::unique_ptr<NoFileOverride> Override;
};
