#include "playlist/folder_scan.h"

#include "platform/shell/wildcard.h"

#include <algorithm>

FolderScan::FolderScan(std::function<AddResult(const char*)> addSong,
                       std::function<void(const char*)> unreadable)
    : AddSong(std::move(addSong)), Unreadable(std::move(unreadable)) {}

AddResult FolderScan::Scan(const std::string& folder) {
    FolderListing listing;
    if (!listing.Read(folder)) {
        Unreadable(folder.c_str());
        return AddResult::Unreadable;
    }
    if (std::find(Inside.begin(), Inside.end(), listing.Identity()) != Inside.end())
        return AddResult::Added; // reached again through a link: nothing new down there
    Inside.push_back(listing.Identity());
    struct Leave {
        std::vector<FolderIdentity>& Inside;
        ~Leave() { Inside.pop_back(); }
    } leave{Inside};

    // Joined without looking at whether the folder's path already ends in a separator.
    auto joined = [&folder](const FolderEntry& entry) { return folder + "/" + entry.Name; };
    for (const FolderEntry& entry : listing.Entries()) {
        if (!entry.IsDirectory)
            continue;
        const std::string path = joined(entry);
        if (path.size() > MaxPath)
            continue;
        if (Scan(path) == AddResult::ListFull)
            return AddResult::ListFull;
    }
    for (const char* pattern : {"*.mid", "*.rmi"}) {
        for (const FolderEntry& entry : listing.Entries()) {
            if (entry.IsDirectory || !MatchesWildcard(entry.Name, pattern))
                continue;
            const std::string path = joined(entry);
            if (path.size() > MaxPath)
                continue;
            if (AddSong(path.c_str()) == AddResult::ListFull)
                return AddResult::ListFull;
        }
    }
    return AddResult::Added;
}
