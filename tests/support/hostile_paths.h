// Paths that name no regular file, or one far too big, made in a test's own folder: what an
// unkind user (or a mistaken link) puts where a list, a song or a reset file should be. Each
// must be refused at once, never waited on or read for ever.
#pragma once

#include "files.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct HostilePath {
    const char* Kind;
    std::string Path;
};

// The hostile paths inside dir, each ending in extension (".mdd", ".mid", ...). The big file is
// sparse: bigBytes long, no disk taken.
inline std::vector<HostilePath> MakeHostilePaths(const TempDir& dir, const std::string& extension,
                                                 long long bigBytes) {
    std::vector<HostilePath> paths;
    const std::string pipe = dir.File("pipe" + extension);
    if (::mkfifo(pipe.c_str(), 0600) == 0 || errno == EEXIST)
        paths.push_back({"named pipe", pipe});
    const std::string zero = dir.File("zero" + extension);
    if (::symlink("/dev/zero", zero.c_str()) == 0 || errno == EEXIST)
        paths.push_back({"link to /dev/zero", zero});
    const std::string random = dir.File("random" + extension);
    if (::symlink("/dev/urandom", random.c_str()) == 0 || errno == EEXIST)
        paths.push_back({"link to /dev/urandom", random});
    const std::string folder = dir.File("folder" + extension);
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST)
        paths.push_back({"folder", folder});
    const std::string big = dir.File("big" + extension);
    WriteBytes(big, "MThd");
    if (::truncate(big.c_str(), bigBytes) == 0)
        paths.push_back({"oversized file", big});
    const std::string loop = dir.File("loop" + extension);
    const std::string other = dir.File("loop-other" + extension);
    if ((::symlink(other.c_str(), loop.c_str()) == 0 || errno == EEXIST) &&
        (::symlink(loop.c_str(), other.c_str()) == 0 || errno == EEXIST))
        paths.push_back({"symbolic-link loop", loop});
    return paths;
}
