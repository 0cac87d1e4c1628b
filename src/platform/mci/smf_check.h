// The check a Standard MIDI File passes before the synthesiser's player gets it. The player
// reads files only while it plays, on the audio thread, and drops a file it cannot read
// without a word; so we refuse here whatever it would stumble on, and whatever is plainly
// broken, and the open answers the error at once.
#pragma once

#include "platform/mci/mci.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace SmfCheck {

// The longest track we play, in ticks: far past any real song, and well inside the player's
// int arithmetic.
inline constexpr std::int64_t MaxTrackTicks = std::int64_t{1} << 30;
// The most tracks the player can hold and count.
inline constexpr unsigned MaxTracks = 127;

// MCIERR_NONE for a file the player reads as we do, and then, when playable is given, the
// bytes to hand it: the header and the track chunks, without chunks of other kinds (the
// player cannot step over those: it takes the next chunk's name for a length); MCIERR_NOT_MIDI_FILE
// for something that is not a MIDI file or is broken (cut short, zero tracks, events that run past
// their track, a data byte with no status); MCIERR_UNSUPPORTED_MIDI_FILE for a sound file of a kind
// the player cannot play (SMPTE time, more than MaxTracks tracks, 0xF7 escapes).
MciError Check(std::string_view smf, std::string* playable = nullptr);

// When each tick of a song falls, from its tempo changes in every track, as the player
// counts time: a quarter note lasts 500000 microseconds until the first change.
class TempoMap {
public:
    // A map at 120 beats a minute, 96 ticks a quarter note (a header's usual default).
    TempoMap() = default;
    TempoMap(int division, std::vector<std::pair<std::int64_t, std::uint32_t>> changes);
    // Microseconds from the song's start to tick; 0 for ticks before the start.
    std::int64_t Microseconds(std::int64_t tick) const;
    // The tick that falls at microseconds from the song's start (the last one at or before it);
    // 0 for times before the start.
    std::int64_t TickAt(std::int64_t microseconds) const;

private:
    struct Change {
        std::int64_t Tick;
        std::uint32_t Tempo; // microseconds per quarter note from Tick on
        std::int64_t At;     // microseconds at Tick
    };
    int Division = 96;
    std::vector<Change> Changes;
};

// The song's length in ticks: its longest track, each up to its end-of-track event, as the
// player counts it. -1 for bytes that Check would refuse. With tempo given, also the song's
// tempo map (left alone on -1).
std::int64_t Length(std::string_view smf, TempoMap* tempo = nullptr);

} // namespace SmfCheck
