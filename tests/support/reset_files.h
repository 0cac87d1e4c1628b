// Reset files made for tests, benchmarks and fuzz seeds: the usual System Exclusive messages,
// as raw SysEx files and as Standard MIDI Files.
#pragma once

#include "smf_builder.h"

#include <string>
#include <vector>

namespace ResetFiles {

// A GS DT1 message to device 16, its checksum worked out, whole from F0 to F7.
inline std::string Gs(int a, int b, int c, int value) {
    const int sum = (0x80 - ((a + b + c + value) & 0x7F)) & 0x7F;
    return Smf::Bytes({0xF0, 0x41, 0x10, 0x42, 0x12, a, b, c, value, sum, 0xF7});
}

inline std::string GsReset() {
    return Gs(0x40, 0x00, 0x7F, 0x00);
}
inline std::string GmSystemOn() {
    return Smf::Bytes({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
}
inline std::string XgSystemOn() {
    return Smf::Bytes({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
}
// "Use for rhythm part" on MIDI channel 1 (part 1), drum map 1.
inline std::string RhythmOnChannel1() {
    return Gs(0x40, 0x11, 0x15, 0x02);
}

// A raw SysEx file: the messages back to back.
inline std::string Raw(const std::vector<std::string>& messages) {
    std::string out;
    for (const std::string& message : messages)
        out += message;
    return out;
}

// The message as an SMF event's bytes: F0, the length of the rest, the rest.
inline std::string F0Event(const std::string& message) {
    return message.substr(0, 1) + Smf::Number(static_cast<std::uint32_t>(message.size() - 1)) +
           message.substr(1);
}

// The message as an F7 escape event: F7, the length, the whole message.
inline std::string F7Event(const std::string& message) {
    return Smf::Bytes({0xF7}) + Smf::Number(static_cast<std::uint32_t>(message.size())) + message;
}

// A format-0 Standard MIDI File holding the messages as F0 events, a tick apart, between a
// tempo, a note and the end of the track (which a reset file's reader passes over).
inline std::string Smf0(const std::vector<std::string>& messages) {
    Smf::Track track;
    track.Tempo(0, 500000).Name(0, "GS Reset");
    for (const std::string& message : messages)
        track.Event(1, F0Event(message));
    track.NoteOn(0, 0, 60).NoteOff(10, 0, 60).End(0);
    return Smf::File({track}, 480, 0);
}

} // namespace ResetFiles
