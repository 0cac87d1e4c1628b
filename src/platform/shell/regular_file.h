// Opening and reading the files the user names (play lists, songs, the reset file, SoundFonts,
// sound files to write) only when they are regular files. A named pipe would hold the open up
// until some writer came, a device such as /dev/zero would be read for ever, and a folder reads
// as an error: none of them is ever opened for reading. The kind is looked at before the open
// and again on the descriptor, so a file swapped for a pipe in between is still refused, and
// the open itself never waits.
#pragma once

#include "platform/shell/file_descriptor.h"

#include <cstddef>
#include <cstdint>
#include <string>

enum class RegularFile {
    Ok,
    Missing,    // no such file (or a folder on its path is missing)
    NotRegular, // a folder, a named pipe, a device, a socket
    TooLarge,   // more bytes than the reader takes
    Unreadable, // no permission, a symbolic-link loop, a read error
};

// Opens path for reading. On Ok, file holds the descriptor (blocking reads, close-on-exec) and
// size the file's size at the open.
RegularFile OpenRegularFile(const char* path, FileDescriptor& file, std::uint64_t* size = nullptr);

// Reads the whole file at path into bytes, at most maxBytes of it: a bigger file, or one that
// grows past the cap while it is read, is TooLarge. bytes is left empty on every other answer.
RegularFile ReadWholeFile(const char* path, std::size_t maxBytes, std::string& bytes);

// Whether path names a regular file (through symbolic links), without opening it.
bool IsRegularFile(const char* path);

// Opens path for writing from its start, made anew (mode 0666 less the umask) when missing,
// emptied when a regular file. A pipe or a device there is refused, before its open and again on
// the descriptor, and the open never waits. Missing means a folder on the path is missing.
RegularFile CreateRegularFile(const char* path, FileDescriptor& file);

// A write beyond the file-size limit raises SIGXFSZ, whose default ends the process (and the
// user's edits with it). Ignored, such a write fails with EFBIG and is reported as any failed
// write. Called before the first write; harmless to call again.
void IgnoreFileSizeSignal();
