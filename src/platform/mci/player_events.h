// The events FluidSynth's player hands on while a MIDI port plays, as the port's bytes. A
// channel event is read through the event's own getters (the event itself is never changed:
// the player goes on reading it). A System Exclusive event is handed without its F0 and F7, and
// with no getter for its bytes, so the song's own System Exclusive messages are read from its
// bytes at open, whole (packets joined), and taken in the order the player meets them: at each
// tick it sends every track's events up to that tick, track after track, so the next message is
// that of the first track whose next message is due. An F7 escape the player never hands on,
// and an F0 message that never ends is not sent.
#pragma once

#include <fluidsynth.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace MidiOut {

class PlayerEvents {
public:
    explicit PlayerEvents(std::string_view smf);

    // The player's tick for the events it hands on next (its tick callback).
    void Tick(int tick) { Current = tick; }
    // The bytes of an event for the port; empty for what a port is not sent (meta events).
    std::span<const unsigned char> Bytes(const fluid_midi_event_t* event);
    // Back to the song's start.
    void Rewind();
    // Past every message up to and at tick: a player moved there goes on from the events after
    // it (the state up to it is the seek's to send).
    void MoveTo(std::int64_t tick);

private:
    struct SysEx {
        std::int64_t Tick = 0;
        std::vector<unsigned char> Bytes; // empty for a message that never ends
    };
    std::span<const unsigned char> NextSysEx();

    std::vector<std::vector<SysEx>> Tracks;
    std::vector<std::size_t> Next;
    std::int64_t Current = 0;
    std::vector<unsigned char> Out;
};

} // namespace MidiOut
