// What the settings sheet tells of a SoundFont file before it is loaded: how many presets it
// holds, or why it cannot be used. Only the RIFF chunk headers are read, and the size of the
// preset table, so a SoundFont of a hundred megabytes answers at once.
#pragma once

#include <string>

struct SoundFontFacts {
    enum class Status {
        Ok,
        Missing,      // no such file
        NotSoundFont, // not a regular file, or not a SoundFont 2 file
        Unreadable,   // no permission, or a read error
    };
    Status State = Status::Missing;
    int Presets = 0; // when Ok

    static SoundFontFacts Of(const std::string& path);
};
