// Seeds for the sequencer's fuzz targets, made by our own SMF builder and written into the
// corpus folder the run names when that folder is still empty.
#pragma once

#include "smf_builder.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

inline std::vector<std::string> SequencerSeeds() {
    using Smf::Track;
    Track sysex;
    sysex.Event(0, Smf::Bytes({0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}))
        .Control(0, 0, 64, 127)
        .NoteOn(10, 0, 60)
        .Event(0, Smf::Bytes({62, 90}))
        .Meta(0, 0x58, Smf::Bytes({4, 2, 24, 8}))
        .Meta(0, 0x59, Smf::Bytes({0, 0}))
        .End(100);
    return {
        Smf::Song(2),
        Smf::Song(1, 3, true),
        Smf::File({sysex}, 96, 0),
        Smf::Rmid(Smf::Song(1)),
    };
}

// Writes seeds into the first folder among the arguments, if it is empty.
inline void WriteSeeds(int argc, char** argv, const std::vector<std::string>& seeds) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            continue;
        std::error_code error;
        const std::filesystem::path folder(argv[i]);
        if (!std::filesystem::is_directory(folder, error) ||
            !std::filesystem::is_empty(folder, error))
            return;
        int n = 0;
        for (const std::string& seed : seeds) {
            std::ofstream out(folder / ("seed" + std::to_string(n++)), std::ios::binary);
            out.write(seed.data(), static_cast<std::streamsize>(seed.size()));
        }
        return;
    }
}

inline void WriteSeeds(int argc, char** argv) {
    WriteSeeds(argc, argv, SequencerSeeds());
}
