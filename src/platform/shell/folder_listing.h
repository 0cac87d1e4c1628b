// The entries of one folder, read once: each with its name and whether it is a folder (a
// symbolic link counts as what it points to). A folder scan filters the one listing by
// several patterns instead of reading the folder again for each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FolderEntry {
    std::string Name;
    bool IsDirectory = false;
};

// Which folder a listing read, whatever path reached it: a scan that meets a folder it is
// already inside (through a symbolic link) can tell.
struct FolderIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    bool operator==(const FolderIdentity&) const = default;
};

class FolderListing {
public:
    // Reads the folder at path; false when it cannot be listed. "." and ".." are left out.
    bool Read(const std::string& path);

    const std::vector<FolderEntry>& Entries() const { return List; }
    const FolderIdentity& Identity() const { return Id; }

private:
    std::vector<FolderEntry> List;
    FolderIdentity Id;
};
