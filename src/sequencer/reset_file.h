// The reset file: the System Exclusive messages sent to the synthesiser before each song when
// the reset between songs is on (GM System On, GS Reset, XG System On, a part made a rhythm
// part, and the like). It may be a Standard MIDI File (or an RMID file around one), whose
// SysEx events are taken in file order, both the F0 and the F7 forms, and all other events
// left alone; or a raw SysEx file, one or more F0 ... F7 messages back to back. The form is
// told by the bytes, not by the name.
//
// A file is taken whole or not at all: one that is cut short or broken anywhere sends
// nothing, so a half-sent reset never leaves the synthesiser in a state nobody asked for.
// Standard library only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class ResetFileStatus {
    Ok,           // Messages holds at least one message
    Missing,      // no such file
    Unreadable,   // not a regular file, or reading failed
    TooLarge,     // over MaxResetFileSize
    NotResetFile, // neither form, or broken (cut short, a stray byte, a message left open)
    NoSysEx,      // well formed, but holds no System Exclusive message
};

struct ResetFileContents {
    ResetFileStatus Status = ResetFileStatus::Missing;
    // Each message whole, from its F0 to its F7.
    std::vector<std::string> Messages;
};

// A reset file is a few messages; a bigger file is surely something else.
inline constexpr std::size_t MaxResetFileSize = 64 * 1024;

// The messages of the bytes of a reset file (at most MaxResetFileSize of them).
ResetFileContents ParseResetFile(std::string_view bytes);

// Reads the file at path (bytes, as the system names it) and parses it.
ResetFileContents ReadResetFile(const char* path);

// What the file holds, in the user's words: how many messages, or why it cannot be used.
std::string DescribeResetFile(const ResetFileContents& contents);
