// Builds small Standard MIDI Files (and RMID wrappers) for tests, benchmarks and fuzz seeds.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace Smf {

inline std::string Big(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

inline std::string Little32(std::uint32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// A variable-length number.
inline std::string Number(std::uint32_t value) {
    std::string out(1, static_cast<char>(value & 0x7F));
    while ((value >>= 7) != 0)
        out.insert(out.begin(), static_cast<char>((value & 0x7F) | 0x80));
    return out;
}

inline std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes)
        out.push_back(static_cast<char>(b));
    return out;
}

// The events of one track, each after its delta time in ticks.
class Track {
public:
    Track& Event(std::uint32_t delta, const std::string& bytes) {
        Data += Number(delta) + bytes;
        return *this;
    }
    Track& NoteOn(std::uint32_t delta, int channel, int key, int velocity = 100) {
        return Event(delta, Bytes({0x90 | channel, key, velocity}));
    }
    Track& NoteOff(std::uint32_t delta, int channel, int key) {
        return Event(delta, Bytes({0x80 | channel, key, 0}));
    }
    Track& Control(std::uint32_t delta, int channel, int control, int value) {
        return Event(delta, Bytes({0xB0 | channel, control, value}));
    }
    Track& Program(std::uint32_t delta, int channel, int program) {
        return Event(delta, Bytes({0xC0 | channel, program}));
    }
    Track& Meta(std::uint32_t delta, int type, const std::string& data) {
        return Event(delta,
                     Bytes({0xFF, type}) + Number(static_cast<std::uint32_t>(data.size())) + data);
    }
    Track& Tempo(std::uint32_t delta, std::uint32_t microsPerQuarter) {
        return Meta(delta, 0x51, Big(microsPerQuarter, 3));
    }
    Track& Name(std::uint32_t delta, const std::string& name) { return Meta(delta, 0x03, name); }
    Track& End(std::uint32_t delta = 0) { return Meta(delta, 0x2F, ""); }
    // Bytes as they are, for broken tracks.
    Track& Raw(const std::string& bytes) {
        Data += bytes;
        return *this;
    }

    std::string Chunk() const {
        return "MTrk" + Big(static_cast<std::uint32_t>(Data.size()), 4) + Data;
    }

    std::string Data;
};

inline std::string Header(int format, int tracks, int division) {
    return "MThd" + Big(6, 4) + Big(static_cast<std::uint32_t>(format), 2) +
           Big(static_cast<std::uint32_t>(tracks), 2) +
           Big(static_cast<std::uint32_t>(division), 2);
}

inline std::string File(const std::vector<Track>& tracks, int division = 480, int format = 1) {
    std::string out = Header(format, static_cast<int>(tracks.size()), division);
    for (const Track& track : tracks)
        out += track.Chunk();
    return out;
}

// A RIFF RMID file around an SMF, with an info chunk before the data chunk.
inline std::string Rmid(const std::string& smf) {
    const std::string info = "LIST" + Little32(5) + "INFOx" + std::string(1, '\0');
    const std::string data = "data" + Little32(static_cast<std::uint32_t>(smf.size())) + smf +
                             (smf.size() % 2 ? std::string(1, '\0') : std::string());
    const std::string body = "RMID" + info + data;
    return "RIFF" + Little32(static_cast<std::uint32_t>(body.size())) + body;
}

// A song of beats quarter notes at 120 beats a minute (480 ticks each), a note on every beat
// over a few channels, with a tempo track: format 1.
inline std::string Song(int beats, int channels = 2, bool held = false) {
    Track tempo;
    tempo.Tempo(0, 500000).End(static_cast<std::uint32_t>(beats) * 480);
    std::vector<Track> tracks = {tempo};
    for (int c = 0; c < channels; ++c) {
        // Each beat is 480 ticks: the note-off comes at 440, the next note 40 later.
        Track track;
        track.Program(0, c, c * 8);
        for (int b = 0; b < beats; ++b) {
            track.NoteOn(b == 0 ? 0 : 40, c, 60 + c * 4 + (b % 5));
            track.NoteOff(440, c, 60 + c * 4 + (b % 5));
        }
        track.End(40);
        tracks.push_back(track);
    }
    if (held) {
        Track organ;
        organ.Program(0, 5, 16).Control(0, 5, 64, 127).NoteOn(0, 5, 48).NoteOff(10, 5, 48);
        organ.End(static_cast<std::uint32_t>(beats) * 480 - 10);
        tracks.push_back(organ);
    }
    return File(tracks);
}

} // namespace Smf
