// The MIDI files of a folder tree, depth first: inside each folder the trees of its
// subfolders come first, then its own "*.mid" and "*.rmi" files together, each group in the
// order a file manager shows names: through the locale's collation, without regard to
// case, with runs of digits compared as numbers ("2" before "10"). Names match the patterns
// without regard to case. Each file found goes to addSong, which decides whether a list can
// keep its path; a full list stops the whole scan at once.
//
// A symbolic link to a folder is followed, unless that folder is one the scan is already
// inside: a link loop ends there.
#pragma once

#include "platform/shell/folder_listing.h"
#include "playlist/add_result.h"

#include <QCollator>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class FolderScan {
public:
    // addSong takes one file's path; unreadable is told of a folder that cannot be listed.
    FolderScan(std::function<AddResult(const char* path)> addSong,
               std::function<void(const char* folder)> unreadable);

    AddResult Scan(const std::string& folder);

private:
    // The folders (folders true) or the files matching one of patterns (any, when there are
    // none) among entries, in order.
    std::vector<const FolderEntry*> InOrder(const std::vector<FolderEntry>& entries, bool folders,
                                            std::initializer_list<const char*> patterns) const;

    std::function<AddResult(const char*)> AddSong;
    std::function<void(const char*)> Unreadable;
    std::vector<FolderIdentity> Inside; // the folders of the current descent
    QCollator Collator;
};
