// The MIDI files of a folder tree, depth first: inside each folder the trees of its
// subfolders come first, in the order the folder lists them, then its own "*.mid" files, then
// its own "*.rmi" files. Names match without regard to case. Each file found goes to addSong;
// a full list stops the whole scan at once.
//
// A symbolic link to a folder is followed, unless that folder is one the scan is already
// inside: a link loop ends there. A path that would not fit 259 bytes is skipped, never cut
// short into the path of another file.
#pragma once

#include "platform/shell/folder_listing.h"
#include "playlist/add_result.h"

#include <functional>
#include <string>
#include <vector>

class FolderScan {
public:
    static constexpr std::size_t MaxPath = 259;

    // addSong takes one file's path; unreadable is told of a folder that cannot be listed.
    FolderScan(std::function<AddResult(const char* path)> addSong,
               std::function<void(const char* folder)> unreadable);

    AddResult Scan(const std::string& folder);

private:
    std::function<AddResult(const char*)> AddSong;
    std::function<void(const char*)> Unreadable;
    std::vector<FolderIdentity> Inside; // the folders of the current descent
};
