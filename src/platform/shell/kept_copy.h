// The old bytes of a file that is being written over in place, kept on disk until the new bytes
// are, so that a write ended at any instant (a crash, SIGKILL, a power cut) leaves the old file
// or the new one, whole: one of them in the file, or the old one in its copy.
//
// The copies live in the user's state folder ($XDG_STATE_HOME/sonavert, private to the user),
// named by the file's device and inode, so a copy is found again through any of the file's
// names and nothing is left in the file's own folder, which may not be the user's to write.
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>

class KeptCopy {
public:
    // The copy of the file at path, whose status is file; with make, the folder of the copies
    // is made when missing (for a write: a look for a copy makes nothing).
    KeptCopy(const std::string& path, const struct stat& file, bool make = true);

    // Writes the copy, whole and synced, before the file is touched: oldBytes, and enough of
    // newBytes (their size and a checksum) to tell afterwards whether they got there. Answers 0,
    // or the errno of what failed.
    int Keep(std::string_view oldBytes, std::string_view newBytes) const;
    // Removes the copy once the file holds the new bytes (or the old ones again).
    void Drop() const;

    const std::string& Path() const { return Name; }

private:
    std::string File; // path, symbolic links resolved
    std::string Name;
};

// The folder of the copies, made (0700) when missing and make is true; empty when there is
// none to be had.
std::string KeptCopyFolder(bool make = true);

enum class KeptCopyCheck {
    Nothing,     // no copy, or the write it guarded ended: the file is whole
    Restored,    // the write was cut off: the file holds its old bytes again
    NotRestored, // cut off, and the old bytes could not be written back (the copy stays)
};

// Looks for the copy of the file at path before the file is read: a file whose write was cut
// off gets its old bytes back from the copy.
KeptCopyCheck RestoreInterruptedWrite(const std::string& path);
