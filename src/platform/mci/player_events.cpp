/*
 * Pairs the events of FluidSynth's player with the bytes a port is sent. The constructor walks the
 * song once and files its System Exclusive messages by track, each with its tick; after that only
 * the current tick and one index per track move. Bytes builds a channel message from the event's
 * getters, but for a System Exclusive event it takes the next filed message. The tick must be set
 * before that tick's events are asked for, as it decides whose message comes next.
 */
#include "platform/mci/player_events.h"

#include "midi/smf_walk.h"
#include "platform/mci/fluid_library.h"
#include "platform/mci/midi_event_bytes.h"

#include <algorithm>

namespace MidiOut {

namespace {

struct SysExReader : Midi::SmfVisitor {
    std::vector<std::vector<std::int64_t>> Ticks;
    std::vector<std::vector<std::vector<unsigned char>>> Messages;
    std::vector<EventBytes> Joiners;

    void Grow(unsigned track) {
        if (Ticks.size() <= track) {
            Ticks.resize(track + 1);
            Messages.resize(track + 1);
            Joiners.resize(track + 1);
        }
    }

    Midi::Step OnEvent(const Midi::SmfEvent& event) {
        if (!event.IsSysEx())
            return Midi::Step::Go;
        Grow(event.Track);
        EventBytes& joiner = Joiners[event.Track];
        // Asked before Take, which closes the message on its last packet.
        const bool continued = event.Status == Midi::SysExPacketStatus && joiner.InSysEx();
        if (event.Status == Midi::SysExStatus) {
            // One event of the player's for each F0 event of the file, at the F0's tick.
            Ticks[event.Track].push_back(event.Tick);
            // The slot is filed empty at once and filled when the message ends. One that never
            // ends keeps its empty slot, so the messages after it still match the player's events
            // one for one.
            Messages[event.Track].emplace_back();
        } else if (!continued) {
            joiner.Take(event); // an escape: the player does not hand it on
            return Midi::Step::Go;
        }
        const std::span<const unsigned char> whole = joiner.Take(event);
        if (!whole.empty())
            Messages[event.Track].back().assign(whole.begin(), whole.end());
        return Midi::Step::Go;
    }
};

} // namespace

PlayerEvents::PlayerEvents(std::string_view smf) {
    SysExReader reader;
    Midi::WalkSmf(smf, reader);
    Tracks.resize(reader.Ticks.size());
    for (std::size_t t = 0; t < Tracks.size(); ++t) {
        for (std::size_t i = 0; i < reader.Ticks[t].size(); ++i)
            Tracks[t].push_back({reader.Ticks[t][i], std::move(reader.Messages[t][i])});
    }
    Next.assign(Tracks.size(), 0);
}

void PlayerEvents::Rewind() {
    Next.assign(Tracks.size(), 0);
    Current = 0;
}

void PlayerEvents::MoveTo(std::int64_t tick) {
    for (std::size_t t = 0; t < Tracks.size(); ++t) {
        const auto& track = Tracks[t];
        // The first message later than tick: with messages at 0, 96, 96 and 192, moving to 96 sets
        // the index to 3. The search relies on each track's ticks never going down.
        const auto after =
            std::upper_bound(track.begin(), track.end(), tick,
                             [](std::int64_t at, const SysEx& m) { return at < m.Tick; });
        Next[t] = static_cast<std::size_t>(after - track.begin());
    }
    Current = tick;
}

std::span<const unsigned char> PlayerEvents::NextSysEx() {
    // The first track with a message due; failing that (a tick we did not see), the first
    // track with any message left, so that none is skipped.
    std::size_t found = Tracks.size();
    // With track 0's next message at 480, track 1's at 240 and the current tick at 240, track 1 is
    // taken.
    for (std::size_t t = 0; t < Tracks.size() && found == Tracks.size(); ++t) {
        if (Next[t] < Tracks[t].size() && Tracks[t][Next[t]].Tick <= Current)
            found = t;
    }
    for (std::size_t t = 0; t < Tracks.size() && found == Tracks.size(); ++t) {
        if (Next[t] < Tracks[t].size())
            found = t;
    }
    if (found == Tracks.size())
        return {};
    // Taking a message moves its track on. The span returned points into Tracks, which keeps its
    // messages unchanged after construction.
    const SysEx& message = Tracks[found][Next[found]++];
    return message.Bytes;
}

std::span<const unsigned char> PlayerEvents::Bytes(const fluid_midi_event_t* event) {
    const int type = Fluid().midi_event_get_type(event);
    if (type == Midi::SysExStatus)
        return NextSysEx();
    if (type < 0x80 || type >= 0xF0)
        return {};
    // Type 0x90 on channel 9 gives 0x99.
    const auto status =
        static_cast<unsigned char>(type | (Fluid().midi_event_get_channel(event) & 0x0F));
    // Data bytes have seven bits; with the top bit set, one would read as a status byte.
    auto byte = [](int value) { return static_cast<unsigned char>(value & 0x7F); };
    switch (type) {
    case 0x80:
    case 0x90:
        Out = ChannelMessage(status, byte(Fluid().midi_event_get_key(event)),
                             byte(Fluid().midi_event_get_velocity(event)));
        break;
    case 0xA0:
        Out = ChannelMessage(status, byte(Fluid().midi_event_get_key(event)),
                             byte(Fluid().midi_event_get_value(event)));
        break;
    case 0xB0:
        Out = ChannelMessage(status, byte(Fluid().midi_event_get_control(event)),
                             byte(Fluid().midi_event_get_value(event)));
        break;
    case 0xC0:
    case 0xD0:
        // FluidSynth keeps the one data byte of both where the program is.
        Out = ChannelMessage(status, byte(Fluid().midi_event_get_program(event)));
        break;
    case 0xE0: {
        // The 14-bit bend goes out low seven bits first: the centre, 8192, becomes 0x00 0x40.
        const int bend = Fluid().midi_event_get_pitch(event);
        Out = ChannelMessage(status, byte(bend), byte(bend >> 7));
        break;
    }
    default:
        return {};
    }
    // The span looks into Out, so it holds only until the next channel event overwrites it.
    return Out;
}

} // namespace MidiOut
