// The chase: the state a song has put a synthesiser in at a tick, so that a seek can set that
// state and play on from there as if the song had been played from its start. It reads the
// song's events once with the event reader, puts the events that leave state behind in the
// order a player sends them (by tick; at the same tick, by track, then as the track holds them)
// and keeps the whole state every few thousand of them, so that the state at any tick costs a
// search and at most those few thousand events, whatever the song's length.
//
// What the state is, per channel: the bank (controllers 0 and 32) and the program, with the bank
// as it stood when the program was chosen (a bank select without a program change after it does
// not change the sound); every controller's last value; the values written through data entry
// to each registered and non-registered parameter, and the selection (101/100, 99/98) as the
// song left it; pitch bend; channel pressure; whether the channel plays drums (channel 10 at
// power-on, GS "use for rhythm part" writes with a right checksum for the others; bank 127,
// XG's drum bank, is a bank like the others here, as for FluidSynth's GS bank select, its
// default). For the whole synthesiser: the System Exclusive messages since the last mode reset
// (GM System On and Off, GM2 System On, GS Reset and GS mode set, XG System On), the reset
// first, a later write to the same GS, XG or device-control address taking the earlier one's
// place; and the tempo.
//
// Reset All Controllers (121) sets back what it resets in General MIDI's recommended practice:
// modulation, expression, the pedals (64-67), the parameter selection, pitch bend and channel
// pressure; a mode reset sets back every channel. Notes, polyphonic key pressure and the channel
// mode messages that only silence (120, 123-125) and local control (122) leave no state; data
// increment and decrement (96, 97) are not applied, as FluidSynth does not apply them either.
//
// System Exclusive comes in both of a file's forms: an F0 event with its closing F7, an F0 event
// without it continued by F7 packets of the same track up to one that closes it (the message
// counts at its last packet's tick), and an F7 escape that holds a whole message from its F0.
// Other escapes carry no System Exclusive and are not read.
//
// Events at exactly the target tick: At(tick) gives the state before them (ChaseTick::Before),
// because the player plays them once it is moved to the tick, in their own order with the notes
// at that tick (a program change at the tick, then its note). ChaseTick::Through takes them in
// too, for a player that skips the events at its target. Standard library only.
#pragma once

#include "midi/smf_reader.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Midi {

// A registered (101/100) or non-registered (99/98) parameter's value, written through data entry
// (6, 38). -1: not written.
struct ParameterValue {
    bool Nrpn = false;
    std::uint16_t Number = 0; // selection MSB << 7 | LSB
    std::int8_t Msb = -1;
    std::int8_t Lsb = -1;
    bool operator==(const ParameterValue&) const = default;
};

struct ChannelState {
    // Each controller's last value; -1 where the song has set none since power-on (or since a
    // reset set it back).
    std::array<std::int8_t, 128> Controls;
    std::int8_t Program = -1;
    std::int8_t ProgramBankMsb = -1; // controller 0 when the program was chosen
    std::int8_t ProgramBankLsb = -1; // controller 32 when the program was chosen
    std::int16_t Bend = -1;          // 0-16383
    std::int8_t Pressure = -1;
    // The last selection written was 99/98 (non-registered), not 101/100.
    bool NrpnSelected = false;
    bool Drums = false;
    // In the order each was first written.
    std::vector<ParameterValue> Parameters;

    ChannelState() { Controls.fill(-1); }
    bool operator==(const ChannelState&) const = default;
};

inline constexpr std::uint32_t DefaultTempo = 500000; // microseconds a quarter note

struct ChaseState {
    std::array<ChannelState, 16> Channels;
    // Whole messages, each from its F0 to its F7, in the order the synthesiser is to get them.
    std::vector<std::string> SysEx;
    std::uint32_t Tempo = DefaultTempo;

    ChaseState() { Channels[9].Drums = true; }
    bool operator==(const ChaseState&) const = default;
};

enum class ChaseTick {
    Before,  // the events before the tick
    Through, // and those at the tick
};

class Chase {
public:
    // Reads the song (as the event reader does; a broken file as far as it can be read) and
    // keeps the state after every checkpointEvery events.
    explicit Chase(std::string_view smf, std::size_t checkpointEvery = 4096);

    ChaseState At(std::int64_t tick, ChaseTick at = ChaseTick::Before) const;
    // The tempo in force from the tick on: a change at the tick counts.
    std::uint32_t TempoAt(std::int64_t tick) const;
    const SmfWalk& Walk() const { return Walk_; }
    // The events that leave state behind.
    std::size_t Events() const { return Events_.size(); }

    // A note on or off as the song holds it (a note on of velocity 0 included).
    struct Note {
        std::int64_t Tick = 0;
        std::array<unsigned char, 3> Bytes{};
        bool operator==(const Note&) const = default;
    };
    // The notes at exactly the tick, in the order a player sends them: the notes that a seek
    // to the tick strikes (and ends) there.
    std::span<const Note> NotesAt(std::int64_t tick) const;

    // The events as the chase keeps them, in the order they are applied.
    struct Event {
        std::int64_t Tick = 0;
        std::uint32_t Value = 0; // data bytes (first | second << 8); a message's index; a tempo
        unsigned char Status = 0;
    };

    // The state with its System Exclusive as a range of the chase's messages (which are in the
    // order they are applied): from the last mode reset to the last message applied. Which of
    // them are still in force is worked out when the state is asked for, so that a song of many
    // different messages costs neither a search per message at the open nor a copy of them in
    // every checkpoint.
    struct Snapshot {
        std::array<ChannelState, 16> Channels;
        std::uint32_t SysExFrom = 0;
        std::uint32_t SysExCount = 0;
        std::uint32_t Tempo = DefaultTempo;
        Snapshot() { Channels[9].Drums = true; }
    };

private:
    void Apply(Snapshot& state, const Event& event) const;

    // A System Exclusive message, whole, and what it does to the state.
    struct Message {
        std::string Bytes;
        std::uint32_t Key = 0; // a later message with the same key takes this one's place
        bool Reset = false;
        std::int8_t RhythmChannel = -1; // a GS part's rhythm setting: the channel
        bool Rhythm = false;            // and whether it plays drums from now on
    };

    std::vector<Event> Events_;
    std::vector<Note> Notes_;
    std::vector<Message> Messages_;
    std::vector<Snapshot> Checkpoints_; // after 0, every, 2 every... events
    std::vector<std::pair<std::int64_t, std::uint32_t>> Tempi_;
    std::size_t Every;
    SmfWalk Walk_;
};

// The state as MIDI messages for a synthesiser just set to power-on: one message per value that
// differs from power-on, in an order synthesisers accept. First the System Exclusive; then per
// channel the bank as it was when the program was chosen, the program, and the bank again where
// the song changed it after; the controllers; each parameter's selection and data entry, then
// the song's own selection (the null selection where it left none); pitch bend; pressure.
std::vector<std::string> ChaseMessages(const ChaseState& state);

} // namespace Midi
