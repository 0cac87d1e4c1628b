// The player's events as a port's bytes: channel events read through FluidSynth's getters,
// System Exclusive messages taken from the song's own bytes in the order the player meets them.
#include "platform/mci/player_events.h"

#include "reset_files.h"
#include "smf_builder.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Message = std::vector<unsigned char>;

struct EventDeleter {
    void operator()(fluid_midi_event_t* event) const { delete_fluid_midi_event(event); }
};
using Event = std::unique_ptr<fluid_midi_event_t, EventDeleter>;

Event Channel(int type, int channel, int first, int second = 0) {
    Event event(new_fluid_midi_event());
    fluid_midi_event_set_type(event.get(), type);
    fluid_midi_event_set_channel(event.get(), channel);
    switch (type) {
    case 0x80:
    case 0x90:
        fluid_midi_event_set_key(event.get(), first);
        fluid_midi_event_set_velocity(event.get(), second);
        break;
    case 0xA0:
        fluid_midi_event_set_key(event.get(), first);
        fluid_midi_event_set_value(event.get(), second);
        break;
    case 0xB0:
        fluid_midi_event_set_control(event.get(), first);
        fluid_midi_event_set_value(event.get(), second);
        break;
    case 0xE0:
        fluid_midi_event_set_pitch(event.get(), first);
        break;
    default:
        fluid_midi_event_set_program(event.get(), first);
        break;
    }
    return event;
}

// What the player hands on for an F0 event: its type, nothing of its bytes we could read.
Event SysEx() {
    Event event(new_fluid_midi_event());
    fluid_midi_event_set_type(event.get(), 0xF0);
    return event;
}

Message Got(MidiOut::PlayerEvents& events, const Event& event) {
    const auto bytes = events.Bytes(event.get());
    return {bytes.begin(), bytes.end()};
}

Message Of(const std::string& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(PlayerEvents, ChannelEventsBecomeTheirMessagesWithTheStatusByte) {
    MidiOut::PlayerEvents events(Smf::File({Smf::Track().End()}));
    const struct {
        int Type, Channel, First, Second;
        Message Bytes;
    } cases[] = {
        {0x90, 0, 60, 100, {0x90, 60, 100}},      {0x90, 15, 60, 0, {0x9F, 60, 0}},
        {0x80, 3, 61, 64, {0x83, 61, 64}},        {0xA0, 9, 36, 20, {0xA9, 36, 20}},
        {0xB0, 1, 7, 90, {0xB1, 7, 90}},          {0xC0, 2, 19, 0, {0xC2, 19}},
        {0xD0, 4, 0x40, 0, {0xD4, 0x40}},         {0xE0, 5, 0x2000, 0, {0xE5, 0x00, 0x40}},
        {0xE0, 0, 0x3FFF, 0, {0xE0, 0x7F, 0x7F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        EXPECT_EQ(Got(events, Channel(c.Type, c.Channel, c.First, c.Second)), c.Bytes);
    }
}

TEST(PlayerEvents, SystemExclusiveMessagesComeInThePlayersTrackOrderAndAgainAfterARewind) {
    const std::string gs = ResetFiles::GsReset();
    const std::string xg = ResetFiles::XgSystemOn();
    const std::string rhythm = ResetFiles::RhythmOnChannel1();
    const std::string gm = ResetFiles::GmSystemOn();
    Smf::Track first;
    first.Event(10, ResetFiles::F0Event(xg)).Event(20, ResetFiles::F0Event(gm)).End();
    Smf::Track second;
    second.Event(5, ResetFiles::F0Event(gs)).Event(10, ResetFiles::F0Event(rhythm)).End();
    MidiOut::PlayerEvents events(Smf::File({first, second}));
    // One tick of the player's reaching 15: the first track's events up to there, then the
    // second's, though the second's GS Reset came first in time.
    events.Tick(15);
    EXPECT_EQ(Got(events, SysEx()), Of(xg));
    EXPECT_EQ(Got(events, SysEx()), Of(gs));
    EXPECT_EQ(Got(events, SysEx()), Of(rhythm));
    events.Tick(30);
    EXPECT_EQ(Got(events, SysEx()), Of(gm));
    EXPECT_TRUE(Got(events, SysEx()).empty()) << "none left";
    events.Rewind();
    events.Tick(5);
    EXPECT_EQ(Got(events, SysEx()), Of(gs)) << "the first due at tick 5";
    // Moved to tick 15: what is up to it and at it (the rhythm part) is behind; the GM
    // System On at 30 is next.
    events.MoveTo(15);
    events.Tick(30);
    EXPECT_EQ(Got(events, SysEx()), Of(gm));
    EXPECT_TRUE(Got(events, SysEx()).empty()) << "none left after the move";
}

} // namespace
