#include "playlist/folder_scan.h"

#include "platform/shell/wildcard.h"
#include "platform/text/display_text.h"

#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>

namespace {

// The locale's own collation. The C locale has none that knows numbers (Qt compares it by
// code points), so there the order of the program's own language stands in.
QCollator PersonsOrder() {
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::Japanese, QLocale::Japan);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

FolderScan::FolderScan(std::function<AddResult(const char*)> addSong,
                       std::function<void(const char*)> unreadable)
    : AddSong(std::move(addSong)), Unreadable(std::move(unreadable)), Collator(PersonsOrder()) {}

std::vector<const FolderEntry*>
FolderScan::InOrder(const std::vector<FolderEntry>& entries, bool folders,
                    std::initializer_list<const char*> patterns) const {
    auto matches = [&patterns](const std::string& name) {
        return patterns.size() == 0 ||
               std::any_of(patterns.begin(), patterns.end(),
                           [&name](const char* pattern) { return MatchesWildcard(name, pattern); });
    };
    struct Keyed {
        QCollatorSortKey Key;
        const FolderEntry* Entry;
    };
    std::vector<Keyed> keyed;
    for (const FolderEntry& entry : entries) {
        if (entry.IsDirectory != folders || !matches(entry.Name))
            continue;
        keyed.push_back(Keyed{Collator.sortKey(DisplayText(entry.Name)), &entry});
    }
    // Names the collation takes as equal ("a.mid", "A.mid") keep the order of their bytes, so
    // the same tree always gives the same list.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const int order = a.Key.compare(b.Key);
        return order != 0 ? order < 0 : a.Entry->Name < b.Entry->Name;
    });
    std::vector<const FolderEntry*> ordered;
    ordered.reserve(keyed.size());
    for (const Keyed& k : keyed)
        ordered.push_back(k.Entry);
    return ordered;
}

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
    auto joined = [&folder](const FolderEntry* entry) { return folder + "/" + entry->Name; };
    for (const FolderEntry* entry : InOrder(listing.Entries(), true, {})) {
        if (Scan(joined(entry)) == AddResult::ListFull)
            return AddResult::ListFull;
    }
    // The two kinds of song file in one order, as a file manager shows them side by side.
    for (const FolderEntry* entry : InOrder(listing.Entries(), false, {"*.mid", "*.rmi"})) {
        if (AddSong(joined(entry).c_str()) == AddResult::ListFull)
            return AddResult::ListFull;
    }
    return AddResult::Added;
}
