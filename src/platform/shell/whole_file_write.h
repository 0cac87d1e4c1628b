// Writes a small file whole, without ever leaving it half-written or taking it from its user.
//
// Where the file can be replaced without losing anything (the writer owns it, it has one link
// and its folder takes new files) the new bytes go to one temporary file beside it, which is
// renamed over it once complete; the file keeps its mode and group. Otherwise (another owner,
// several hard links, a read-only folder) the bytes are written into the file itself, with its
// old bytes kept and written back when the new ones cannot be finished. A file its user may
// not write is never touched. A file-size limit is an ordinary failed write: the signal it
// raises is ignored from the first write on, so it cannot end the program.
#pragma once

#include <string>
#include <string_view>

enum class WholeFileWrite {
    Written,
    CannotOpen, // the file, or the new file in its folder, cannot be opened for writing
    Failed,     // opened, but the bytes could not all be written; the old file is as it was
};

// The temporary file of path: at most one per file. A leftover from a write that never ended
// is removed by the next write.
std::string TemporaryFileOf(const std::string& path);

WholeFileWrite WriteWholeFile(const std::string& path, std::string_view bytes);
