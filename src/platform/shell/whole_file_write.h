// Writes a small file whole, without ever leaving it half-written or taking it from its user.
//
// Where the file can be replaced without losing anything (the writer owns it, it has one link
// and its folder takes new files) the new bytes go to one temporary file beside it, which is
// renamed over it once complete; the file keeps its mode and group. Otherwise (another owner,
// several hard links, a read-only folder) the bytes are written into the file itself, with its
// old bytes kept in a copy of their own until the new ones are on disk (kept_copy.h), and
// written back when the new ones cannot be finished. A file its user may not write is never
// touched, nor one that does not begin as the caller's files do. A file-size limit is an ordinary
// failed write: the signal it raises is ignored from the first write on, so it cannot end the
// program.
#pragma once

#include <string>
#include <string_view>

enum class WholeFileWrite {
    Written,
    CannotOpen,  // the file, or the new file in its folder, cannot be opened for writing
    Failed,      // opened, but the bytes could not all be written; the old file is as it was
    NotReplaced, // the file there is not one of the caller's kind; it is left as it is
};

// Why a write did not happen.
enum class WriteFault {
    None,
    ReadOnlyFile,      // the user's own file, made read-only
    NotPermitted,      // another user's file that this user may not write
    FolderNotWritable, // a new file in a folder this user may not write to
    NotAFile,          // a folder, a pipe, a device
    NotOurs,           // a file of another kind (NotReplaced)
    NoRoomForCopy,     // the old bytes could not be kept while the file is written over
    System,            // what Error says
};

struct WriteResult {
    WholeFileWrite Outcome = WholeFileWrite::Written;
    WriteFault Fault = WriteFault::None;
    int Error = 0; // the errno behind the fault, when there was one
};

// The temporary file of path: at most one per file. A leftover from a write that never ended
// is removed by the next write.
std::string TemporaryFileOf(const std::string& path);

// An existing file is written over only when it is empty or begins with mustBeginWith.
WriteResult WriteWholeFile(const std::string& path, std::string_view bytes,
                           std::string_view mustBeginWith = {});
