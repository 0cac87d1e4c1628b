// The chase: the state a song has left at a tick, on songs written here, and the messages that
// set that state on a synthesiser at power-on.
#include "hex_bytes.h"
#include "midi/chase.h"
#include "smf_builder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Midi::Chase;
using Midi::ChaseMessages;
using Midi::ChaseState;
using Midi::ChaseTick;

std::vector<std::string> HexMessages(const ChaseState& state) {
    std::vector<std::string> out;
    for (const std::string& m : ChaseMessages(state))
        out.push_back(Hex(m));
    return out;
}

std::string SysExEvent(const std::string& message) { // message from F0 to F7
    return "\xF0" + Smf::Number(static_cast<std::uint32_t>(message.size() - 1)) + message.substr(1);
}

const std::string GmOn = Smf::Bytes({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
const std::string GsReset =
    Smf::Bytes({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
const std::string XgOn = Smf::Bytes({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
// GS: part 2 (channel 2) is a rhythm part, then again a normal part.
const std::string Part2Rhythm =
    Smf::Bytes({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x12, 0x15, 0x01, 0x18, 0xF7});
const std::string Part2Normal =
    Smf::Bytes({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x12, 0x15, 0x00, 0x19, 0xF7});
// GS: part 1's reverb send.
const std::string Part1Reverb =
    Smf::Bytes({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x22, 0x10, 0x7D, 0xF7});

// The case where a replay of earlier events keeps pan: set only at 2100, it is not the state
// at 1200, and is at 2400.
TEST(Chase, PanSetLaterIsNotTheStateOfAnEarlierTick) {
    Smf::Track track;
    track.Program(0, 0, 5).NoteOn(0, 0, 60).NoteOff(1200, 0, 60).NoteOn(0, 0, 62);
    track.Control(900, 0, 10, 20).NoteOff(300, 0, 62).End(600);
    const Chase chase(Smf::File({track}));
    // At tick 0 the program change at 0 is still to be played.
    struct Case {
        std::int64_t Tick;
        int Pan;
        int Program;
    } cases[] = {{0, -1, -1},   {1200, -1, 5}, {2099, -1, 5}, {2100, -1, 5},
                 {2101, 20, 5}, {2400, 20, 5}, {1200, -1, 5}};
    for (const Case& c : cases) {
        const ChaseState state = chase.At(c.Tick);
        EXPECT_EQ(state.Channels[0].Controls[10], c.Pan) << c.Tick;
        EXPECT_EQ(state.Channels[0].Program, c.Program) << c.Tick;
    }
    EXPECT_EQ(chase.At(2100, ChaseTick::Through).Channels[0].Controls[10], 20);
    EXPECT_EQ(HexMessages(chase.At(1200)), std::vector<std::string>{"C0 05"});
    EXPECT_EQ(HexMessages(chase.At(2400)), (std::vector<std::string>{"C0 05", "B0 0A 14"}));
}

TEST(Chase, ARampIsItsLastValue) {
    Smf::Track track;
    for (int i = 0; i <= 57; ++i)
        track.Control(i == 0 ? 0 : 10, 3, 1, i * 2);
    track.Control(10, 3, 11, 90).End();
    const Chase chase(Smf::File({track}), 7); // checkpoints inside the ramp
    EXPECT_EQ(chase.Events(), 59u);
    for (int i = 0; i <= 57; ++i)
        EXPECT_EQ(chase.At(i * 10, ChaseTick::Through).Channels[3].Controls[1], i * 2) << i;
    EXPECT_EQ(HexMessages(chase.At(1000)), (std::vector<std::string>{"B3 01 72", "B3 0B 5A"}));
    // Back to the start of the ramp: it has not begun.
    EXPECT_EQ(chase.At(0).Channels[3].Controls[1], -1);
    EXPECT_TRUE(ChaseMessages(chase.At(0)).empty());
}

// Registered and non-registered parameters: each keeps its value, and the selection is the
// song's; the messages set each parameter and end on the song's selection.
TEST(Chase, ParametersAndTheirSelection) {
    Smf::Track track;
    // Pitch bend range 12 semitones on channel 1, then fine tuning, then the null selection.
    track.Control(0, 1, 101, 0).Control(0, 1, 100, 0).Control(0, 1, 6, 12).Control(0, 1, 38, 0);
    track.Control(10, 1, 101, 0).Control(0, 1, 100, 1).Control(0, 1, 6, 70);
    track.Control(10, 1, 101, 127).Control(0, 1, 100, 127).Control(0, 1, 6, 99);
    // An NRPN on channel 2 (vibrato rate, 01 08), left selected; bend range at power-on on 3.
    track.Control(10, 2, 99, 1).Control(0, 2, 98, 8).Control(0, 2, 6, 80);
    track.Control(0, 3, 101, 0).Control(0, 3, 100, 0).Control(0, 3, 6, 2).End(10);
    const Chase chase(Smf::File({track}));

    const ChaseState state = chase.At(100);
    const auto& one = state.Channels[1];
    ASSERT_EQ(one.Parameters.size(), 2u);
    EXPECT_EQ(one.Parameters[0], (Midi::ParameterValue{false, 0, 12, 0}));
    EXPECT_EQ(one.Parameters[1], (Midi::ParameterValue{false, 1, 70, -1}));
    EXPECT_EQ(one.Controls[101], 127);
    EXPECT_FALSE(one.NrpnSelected);
    const auto& two = state.Channels[2];
    ASSERT_EQ(two.Parameters.size(), 1u);
    EXPECT_EQ(two.Parameters[0], (Midi::ParameterValue{true, 1 << 7 | 8, 80, -1}));
    EXPECT_TRUE(two.NrpnSelected);
    // Before the fine tuning, only the bend range.
    EXPECT_EQ(chase.At(10).Channels[1].Parameters.size(), 1u);

    EXPECT_EQ(HexMessages(state),
              (std::vector<std::string>{"B1 65 00", "B1 64 00", "B1 06 0C", "B1 26 00", // range
                                        "B1 65 00", "B1 64 01", "B1 06 46",             // tuning
                                        "B1 65 7F", "B1 64 7F",             // the null selection
                                        "B2 63 01", "B2 62 08", "B2 06 50", // the NRPN
                                        "B2 63 01", "B2 62 08",             // left selected
                                        "B3 65 00", "B3 64 00"}));          // RPN 0 selected
}

// Both kinds of parameter on one channel: the selection the parameters' messages change is set
// back to the song's, also where a reset of the controllers left it null.
TEST(Chase, BothKindsOfParameterThenTheSongsSelection) {
    Smf::Track track;
    track.Control(0, 5, 99, 1).Control(0, 5, 98, 8).Control(0, 5, 6, 80);
    track.Control(0, 5, 101, 0).Control(0, 5, 100, 0).Control(0, 5, 6, 12);
    track.Control(10, 5, 121, 0).End();
    const Chase chase(Smf::File({track}));
    const std::vector<std::string> parameters = {"B5 63 01", "B5 62 08", "B5 06 50",
                                                 "B5 65 00", "B5 64 00", "B5 06 0C"};
    std::vector<std::string> selected = parameters;
    selected.insert(selected.end(), {"B5 63 01", "B5 62 08", "B5 65 00", "B5 64 00"});
    EXPECT_EQ(HexMessages(chase.At(10)), selected);
    std::vector<std::string> reset = parameters;
    reset.insert(reset.end(), {"B5 63 7F", "B5 62 7F", "B5 65 7F", "B5 64 7F"});
    EXPECT_EQ(HexMessages(chase.At(11)), reset);
}

TEST(Chase, ResetAllControllersSetsBackWhatItResets) {
    Smf::Track track;
    track.Control(0, 4, 1, 50).Control(0, 4, 7, 80).Control(0, 4, 64, 127).Control(0, 4, 91, 30);
    track.Event(0, Smf::Bytes({0xE4, 0, 0x50})).Event(0, Smf::Bytes({0xD4, 40}));
    track.Control(10, 4, 121, 0).End();
    const Chase chase(Smf::File({track}));
    EXPECT_EQ(HexMessages(chase.At(5)),
              (std::vector<std::string>{"B4 01 32", "B4 07 50", "B4 40 7F", "B4 5B 1E", "E4 00 50",
                                        "D4 28"}));
    // Volume and the effect sends stay.
    EXPECT_EQ(HexMessages(chase.At(11)), (std::vector<std::string>{"B4 07 50", "B4 5B 1E"}));
}

TEST(Chase, BankAndProgram) {
    Smf::Track track;
    track.Control(0, 0, 0, 8).Control(0, 0, 32, 1).Program(0, 0, 24); // bank 8/1, program 24
    track.Control(10, 0, 0, 16);                // a bank for a program change to come
    track.Program(10, 0, 30);                   // which comes
    track.Control(0, 5, 0, 0).Program(0, 5, 0); // program 0 in bank 0: power-on
    track.Program(0, 6, 0).Control(0, 6, 0, 3); // a bank after program 0
    track.End();
    const Chase chase(Smf::File({track}));
    const ChaseState atTen = chase.At(10);
    EXPECT_EQ(atTen.Channels[0].Program, 24);
    EXPECT_EQ(atTen.Channels[0].ProgramBankMsb, 8);
    EXPECT_EQ(atTen.Channels[0].ProgramBankLsb, 1);
    EXPECT_EQ(HexMessages(atTen), (std::vector<std::string>{"B0 00 08", "B0 20 01", "C0 18"}));
    // Bank 16 is selected, program 24 of bank 8 still sounds: it is set first.
    EXPECT_EQ(HexMessages(chase.At(20)),
              (std::vector<std::string>{"B0 00 08", "B0 20 01", "C0 18", "B0 00 10"}));
    EXPECT_EQ(HexMessages(chase.At(21)),
              (std::vector<std::string>{"B0 00 10", "B0 20 01", "C0 1E", "B6 00 03"}));
}

// Mode resets: what came before them is gone, the reset is sent first, and a later GS write
// to the same address replaces an earlier one.
TEST(Chase, ModeSysExAndTheRhythmPart) {
    Smf::Track track;
    track.Event(0, SysExEvent(GmOn)).Control(0, 0, 7, 90).Program(0, 1, 3);
    track.Event(10, SysExEvent(GsReset)).Event(0, SysExEvent(Part2Rhythm));
    track.Event(0, SysExEvent(Part1Reverb)).Control(0, 1, 7, 70);
    track.Event(10, SysExEvent(Part2Normal)).End(10);
    const Chase chase(Smf::File({track}));
    struct Case {
        std::int64_t Tick;
        std::vector<std::string> SysEx;
        bool Drums1;
        std::vector<std::string> Messages;
    } cases[] = {
        {0, {}, false, {}},
        {5, {GmOn}, false, {Hex(GmOn), "B0 07 5A", "C1 03"}},
        {15,
         {GsReset, Part2Rhythm, Part1Reverb},
         true,
         {Hex(GsReset), Hex(Part2Rhythm), Hex(Part1Reverb), "B1 07 46"}},
        {25,
         {GsReset, Part1Reverb, Part2Normal},
         false,
         {Hex(GsReset), Hex(Part1Reverb), Hex(Part2Normal), "B1 07 46"}},
    };
    for (const Case& c : cases) {
        const ChaseState state = chase.At(c.Tick);
        EXPECT_EQ(state.SysEx, c.SysEx) << c.Tick;
        EXPECT_EQ(state.Channels[1].Drums, c.Drums1) << c.Tick;
        EXPECT_TRUE(state.Channels[9].Drums) << c.Tick;
        EXPECT_EQ(HexMessages(state), c.Messages) << c.Tick;
    }
    // Messages of other makers: the same message again takes the earlier one's place.
    const std::string a = Smf::Bytes({0xF0, 0x44, 0x01, 0x02, 0xF7});
    const std::string b = Smf::Bytes({0xF0, 0x44, 0x01, 0x03, 0xF7});
    Smf::Track others;
    others.Event(0, SysExEvent(a)).Event(0, SysExEvent(b)).Event(5, SysExEvent(a)).End();
    EXPECT_EQ(Chase(Smf::File({others})).At(5).SysEx, (std::vector<std::string>{a, b}));
    EXPECT_EQ(Chase(Smf::File({others})).At(6).SysEx, (std::vector<std::string>{b, a}));
    // A rhythm part write whose checksum is wrong is one a synthesiser ignores.
    std::string badSum = Part2Rhythm;
    badSum[9] = 0x17;
    Smf::Track bad;
    bad.Event(0, SysExEvent(badSum)).End();
    EXPECT_FALSE(Chase(Smf::File({bad})).At(1).Channels[1].Drums);
    // XG System On starts afresh as well.
    Smf::Track xg;
    xg.Event(0, SysExEvent(Part2Rhythm)).Control(0, 2, 10, 0).Event(5, SysExEvent(XgOn)).End();
    EXPECT_EQ(Chase(Smf::File({xg})).At(6).SysEx, std::vector<std::string>{XgOn});
    EXPECT_EQ(HexMessages(Chase(Smf::File({xg})).At(6)), std::vector<std::string>{Hex(XgOn)});
}

// The F0 form, the F0 form continued by F7 packets (which counts at its last packet), and an
// F7 escape that holds a whole message; an escape of other bytes is not System Exclusive.
TEST(Chase, BothSysExForms) {
    Smf::Track track;
    track.Event(0, "\xF0" + Smf::Number(5) + Part2Rhythm.substr(1, 5));
    track.Event(10, "\xF7" + Smf::Number(5) + Part2Rhythm.substr(6));
    track.Event(10, "\xF7" + Smf::Number(6) + GmOn);
    track.Event(10, Smf::Bytes({0xF7, 3, 0xB1, 10, 5})).End();
    const Chase chase(Smf::File({track}));
    EXPECT_TRUE(chase.At(10).SysEx.empty());
    EXPECT_FALSE(chase.At(10).Channels[1].Drums);
    EXPECT_EQ(chase.At(10, ChaseTick::Through).SysEx, std::vector<std::string>{Part2Rhythm});
    EXPECT_TRUE(chase.At(10, ChaseTick::Through).Channels[1].Drums);
    EXPECT_EQ(chase.At(21).SysEx, std::vector<std::string>{GmOn});
    EXPECT_EQ(HexMessages(chase.At(40)), std::vector<std::string>{Hex(GmOn)});
}

// Running status across tracks: each track keeps its own, the tracks merge by tick, and at
// the same tick the earlier track comes first.
TEST(Chase, RunningStatusAndTracksInPlayOrder) {
    Smf::Track first;
    first.Control(0, 0, 10, 10).Event(20, Smf::Bytes({10, 30})).End(); // pan 10, at 20 pan 30
    Smf::Track second;
    second.Control(20, 0, 10, 50).Event(10, Smf::Bytes({10, 60})).End(); // 50 at 20, 60 at 30
    Smf::Track third;
    third.Control(20, 0, 10, 70).Event(5, Smf::Bytes({10, 80})).End(); // 70 at 20, 80 at 25
    const Chase chase(Smf::File({first, second, third}));
    struct Case {
        std::int64_t Tick;
        ChaseTick At;
        int Pan;
    } cases[] = {{0, ChaseTick::Before, -1},  {0, ChaseTick::Through, 10},
                 {20, ChaseTick::Before, 10}, {20, ChaseTick::Through, 70},
                 {21, ChaseTick::Before, 70}, {26, ChaseTick::Before, 80},
                 {30, ChaseTick::Before, 80}, {30, ChaseTick::Through, 60}};
    for (const Case& c : cases)
        EXPECT_EQ(chase.At(c.Tick, c.At).Channels[0].Controls[10], c.Pan) << c.Tick;
    // Two tracks at the same tick: the first track's event first, the second's last.
    Smf::Track a;
    a.Control(5, 1, 7, 1).End();
    Smf::Track b;
    b.Control(5, 1, 7, 2).End();
    EXPECT_EQ(Chase(Smf::File({b, a})).At(6).Channels[1].Controls[7], 1);
    EXPECT_EQ(Chase(Smf::File({a, b})).At(6).Channels[1].Controls[7], 2);
}

// The notes at a tick, which a seek there strikes: in the order the player sends them (the
// earlier track first, each track's as it holds them, running status read), a note on of
// velocity 0 and the note offs among them, and none of another tick or of another kind.
TEST(Chase, TheNotesAtATickInPlayOrder) {
    Smf::Track first;
    first.NoteOn(0, 0, 60).Control(0, 0, 7, 90).NoteOn(480, 0, 64).Event(0, Smf::Bytes({67, 80}));
    first.NoteOff(0, 0, 60).Event(0, Smf::Bytes({0xA0, 64, 30})).End(240);
    Smf::Track second;
    second.NoteOn(480, 9, 36, 0).NoteOn(0, 9, 42).NoteOff(1, 9, 42).End();
    const Chase chase(Smf::File({second, first}));
    const auto notes = [&](std::int64_t tick) {
        std::vector<std::string> out;
        for (const Chase::Note& note : chase.NotesAt(tick))
            out.push_back(Hex(std::string(note.Bytes.begin(), note.Bytes.end())));
        return out;
    };
    using Notes = std::vector<std::string>;
    EXPECT_EQ(notes(0), Notes{"90 3C 64"});
    EXPECT_EQ(notes(480), (Notes{"99 24 00", "99 2A 64", "90 40 64", "90 43 50", "80 3C 00"}));
    EXPECT_EQ(notes(481), Notes{"89 2A 00"});
    for (std::int64_t tick : {-1, 1, 479, 482, 720, 100000})
        EXPECT_TRUE(notes(tick).empty()) << tick;
}

// The tempo at a tick, a change just before it and one at it.
TEST(Chase, TempoAroundTheTarget) {
    Smf::Track track;
    track.Tempo(0, 600000).Tempo(479, 400000).Tempo(1, 300000).End(1000);
    const Chase chase(Smf::File({track}), 1);
    struct Case {
        std::int64_t Tick;
        std::uint32_t Before, Through, From;
    } cases[] = {{0, Midi::DefaultTempo, 600000, 600000}, {1, 600000, 600000, 600000},
                 {479, 600000, 400000, 400000},           {480, 400000, 300000, 300000},
                 {481, 300000, 300000, 300000},           {100000, 300000, 300000, 300000}};
    for (const Case& c : cases) {
        EXPECT_EQ(chase.At(c.Tick).Tempo, c.Before) << c.Tick;
        EXPECT_EQ(chase.At(c.Tick, ChaseTick::Through).Tempo, c.Through) << c.Tick;
        EXPECT_EQ(chase.TempoAt(c.Tick), c.From) << c.Tick;
    }
    EXPECT_EQ(Chase("").TempoAt(0), Midi::DefaultTempo);
}

// Tick 0 is power-on; past the end is the song's last state; the checkpoints change nothing.
TEST(Chase, TheEndsAndTheCheckpoints) {
    const std::string song = Smf::Song(40, 3);
    Smf::Track extra;
    for (int i = 0; i < 300; ++i)
        extra.Control(i == 0 ? 0 : 64, 4, 7 + (i % 3), i % 128)
            .Event(0, Smf::Bytes({0xE4, i % 128, i % 100}));
    extra.End();
    const std::string file = song.substr(0, 10) + Smf::Big(5, 2) + song.substr(12) + extra.Chunk();
    const Chase whole(file);
    EXPECT_EQ(whole.Walk().End, Midi::SmfEnd::Done);
    EXPECT_EQ(whole.At(0), ChaseState());
    EXPECT_EQ(whole.At(-5), ChaseState());
    const ChaseState last = whole.At(1 << 30);
    EXPECT_EQ(last.Channels[2].Program, 16);
    EXPECT_EQ(last.Channels[4].Bend, 299 % 128 | (299 % 100) << 7);
    for (std::size_t every : {1u, 2u, 5u, 64u, 1000u}) {
        const Chase chase(file, every);
        for (std::int64_t tick : {0, 1, 64, 640, 6400, 12000, 19200, 20000, 1 << 30}) {
            for (ChaseTick at : {ChaseTick::Before, ChaseTick::Through})
                EXPECT_EQ(chase.At(tick, at), whole.At(tick, at)) << every << ' ' << tick;
        }
    }
    // A broken file is chased as far as it reads.
    const Chase broken(file.substr(0, file.size() - 40));
    EXPECT_EQ(broken.Walk().End, Midi::SmfEnd::Broken);
    EXPECT_EQ(broken.At(1 << 30).Channels[2].Program, 16);
}

// The messages, played from power-on, give the state they came from.
TEST(Chase, MessagesSetTheStateTheyCameFrom) {
    Smf::Track track;
    track.Event(0, SysExEvent(GsReset)).Event(0, SysExEvent(Part2Rhythm));
    track.Control(0, 0, 0, 8).Program(0, 0, 24).Control(0, 0, 0, 16).Control(0, 0, 10, 0);
    track.Control(0, 2, 99, 1).Control(0, 2, 98, 8).Control(0, 2, 6, 80).Control(0, 2, 38, 3);
    track.Control(0, 2, 101, 0).Control(0, 2, 100, 0).Control(0, 2, 6, 24);
    track.Control(0, 2, 126, 1).Event(0, Smf::Bytes({0xE2, 1, 2})).Event(0, Smf::Bytes({0xD2, 9}));
    track.End(1);
    const ChaseState state = Chase(Smf::File({track})).At(1);
    Smf::Track replay;
    for (const std::string& m : ChaseMessages(state))
        replay.Event(0, m[0] == '\xF0' ? SysExEvent(m) : m);
    replay.End(1);
    const ChaseState again = Chase(Smf::File({replay})).At(1);
    EXPECT_EQ(ChaseMessages(again), ChaseMessages(state));
    EXPECT_EQ(again.SysEx, state.SysEx);
    EXPECT_EQ(again.Channels[2].Parameters, state.Channels[2].Parameters);
    EXPECT_TRUE(again.Channels[1].Drums);
}

} // namespace
