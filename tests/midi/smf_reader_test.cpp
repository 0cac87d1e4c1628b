// The event reader: one walk over a file's header and tracks, each event handed on with its
// absolute tick, its track, what it carries and its bytes as the file holds them.
#include "hex_bytes.h"
#include "midi/smf_reader.h"
#include "smf_builder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Midi::SmfBytes;
using Midi::SmfEnd;
using Midi::SmfEvent;
using Midi::Step;

// Writes down each callback of a walk as one line of text in Lines, so that a test can compare
// what was told, and in which order, with a plain list of strings. The events are kept in Events
// as well, for checks on their fields. The handlers answer Go, and OnEvent alone can end the walk,
// through StopAfter.
class Recorder : public Midi::SmfVisitor {
public:
    Step OnHeader(const Midi::SmfHeader& header) {
        Lines.push_back("header " + std::to_string(header.Format) + ' ' +
                        std::to_string(header.Tracks) + ' ' + std::to_string(header.Division));
        return Step::Go;
    }
    Step OnChunk(std::string_view id, std::string_view data) {
        Lines.push_back("chunk " + std::string(id) + ' ' + std::to_string(data.size()));
        return Step::Go;
    }
    Step OnEvent(const SmfEvent& event) {
        // The copy still points into the walked bytes. A test that reads Data or Bytes afterwards
        // has to keep the file in a string of its own; those that pass a temporary look at Lines
        // and at the number of events.
        Events.push_back(event);
        Lines.push_back(std::to_string(event.Track) + '@' + std::to_string(event.Tick) + ' ' +
                        Hex(event.Bytes));
        return Events.size() == StopAfter ? Step::Stop : Step::Go;
    }
    Step OnTrackEnd(unsigned track, std::int64_t ticks) {
        Lines.push_back("end " + std::to_string(track) + ' ' + std::to_string(ticks));
        return Step::Go;
    }

    // The number of the event that is answered with Stop. OnEvent compares after it has stored the
    // event, so the size is at least 1 there and the 0 set here never stops a walk.
    std::size_t StopAfter = 0;
    std::vector<std::string> Lines;
    std::vector<SmfEvent> Events;
};

TEST(SmfReader, WalksEveryTrackOnceWithAbsoluteTicks) {
    Smf::Track first;
    first.Name(0, "Song").Tempo(0, 400000).NoteOn(10, 0, 60).End(5);
    Smf::Track second;
    second.Program(3, 1, 7).NoteOn(0, 1, 64).Event(20, Smf::Bytes({64, 0})).End(0);
    // A chunk of another kind between the tracks is told, and passed over.
    const std::string file =
        Smf::Header(1, 2, 96) + first.Chunk() + "XFIH" + Smf::Big(2, 4) + "ab" + second.Chunk();
    Recorder recorder;
    EXPECT_EQ(Midi::WalkSmf(file, recorder).End, SmfEnd::Done);
    // The ticks are sums of the deltas within one track: 10 + 5 = 15 in the first; 3, 3 + 0 and 3
    // + 20 = 23 in the second, which starts again from 0. The XFIH chunk takes no track number, so
    // the MTrk after it is track 1. The tempo 400000 is 06 1A 80 in hex.
    const std::vector<std::string> expected = {
        "header 1 2 96",
        "chunk MTrk " + std::to_string(first.Data.size()),
        "0@0 FF 03 04 53 6F 6E 67",
        "0@0 FF 51 03 06 1A 80",
        "0@10 90 3C 64",
        "0@15 FF 2F 00",
        "end 0 15",
        "chunk XFIH 2",
        "chunk MTrk " + std::to_string(second.Data.size()),
        "1@3 C1 07",
        "1@3 91 40 64",
        "1@23 40 00", // running status: the bytes as written
        "1@23 FF 2F 00",
        "end 1 23",
    };
    EXPECT_EQ(recorder.Lines, expected);
    // Events counts through both tracks: four events in the first, then the program change at 4,
    // the note at 5 and the note in running status at 6.
    const SmfEvent& running = recorder.Events[6];
    EXPECT_TRUE(running.Running);
    // The status is the one carried over from the note before, although Bytes starts with the data
    // byte 0x40.
    EXPECT_EQ(running.Status, 0x91);
    EXPECT_EQ(running.Channel(), 1u);
    EXPECT_EQ(running.Data, Smf::Bytes({64, 0}));
    // Offset counts from the start of the file, not of the track, and points behind the delta
    // time, which is no part of Bytes.
    EXPECT_EQ(file.substr(running.Offset, running.Bytes.size()), running.Bytes);
    const SmfEvent& name = recorder.Events[0];
    EXPECT_TRUE(name.IsMeta());
    EXPECT_EQ(name.Type, Midi::MetaType::TrackName);
    EXPECT_EQ(name.Data, "Song");
}

// Data starts behind the status and the length: F0 03 7E 7F 09 gives 7E 7F 09. A closing F7 counts
// in the length and stays in Data.
TEST(SmfReader, HandsOnBothSystemExclusiveFormsWithTheirBytes) {
    Smf::Track track;
    track
        .Event(0, Smf::Bytes({0xF0, 0x03, 0x7E, 0x7F, 0x09})) // a first packet, left open
        .Event(4, Smf::Bytes({0xF7, 0x02, 0x01, 0xF7}))       // its last packet
        .Event(0, Smf::Bytes({0xF7, 0x01, 0xFA}))             // an escape
        .Event(0, Smf::Bytes({0x90, 60, 100}))
        .End(1);
    const std::string file = Smf::File({track}, 480, 0); // the events point into it
    Recorder recorder;
    ASSERT_EQ(Midi::WalkSmf(file, recorder).End, SmfEnd::Done);
    ASSERT_EQ(recorder.Events.size(), 5u);
    EXPECT_EQ(recorder.Events[0].Status, Midi::SysExStatus);
    EXPECT_EQ(recorder.Events[0].Data, Smf::Bytes({0x7E, 0x7F, 0x09}));
    EXPECT_EQ(recorder.Events[1].Status, Midi::SysExPacketStatus);
    EXPECT_EQ(recorder.Events[1].Tick, 4);
    EXPECT_EQ(recorder.Events[1].Data, Smf::Bytes({0x01, 0xF7}));
    EXPECT_EQ(recorder.Events[2].Data, Smf::Bytes({0xFA}));
    EXPECT_TRUE(recorder.Events[2].IsSysEx());
    // After a System Exclusive event there is no running status: the note has its own.
    EXPECT_FALSE(recorder.Events[3].Running);
}

TEST(SmfReader, EndOfTrackEndsTheTrackAndWhatFollowsInItsChunkIsNotRead) {
    Smf::Track track;
    // A delta time and the status 0xF4 behind the end event. Were they read, the walk would break
    // or hand on a third event, and the checks below would fail.
    track.NoteOn(0, 0, 60).End(7).Raw(Smf::Bytes({0x00, 0xF4, 0x00}));
    Recorder recorder;
    EXPECT_EQ(Midi::WalkSmf(Smf::File({track}), recorder).End, SmfEnd::Done);
    EXPECT_EQ(recorder.Lines.back(), "end 0 7");
    EXPECT_EQ(recorder.Events.size(), 2u);
}

TEST(SmfReader, AStopEndsTheWalkAtOnce) {
    Recorder recorder;
    recorder.StopAfter = 2;
    EXPECT_EQ(Midi::WalkSmf(Smf::Song(4), recorder).End, SmfEnd::Stopped);
    EXPECT_EQ(recorder.Events.size(), 2u);
}

// A file that cannot be walked to its end, and what the walk has to report about the place where
// it broke.
struct BrokenCase {
    // Becomes part of the test's name, where googletest takes letters, digits and underscores but
    // no spaces.
    const char* Name;
    std::string Bytes;
    std::size_t EventsFirst; // the events handed on before the walk broke
    unsigned char Status;    // the event being read when it broke
    // The delta of the event being read is already added: in DataWithNoStatus the delta 5 is read,
    // then 0x40 stands where a status must be, so Tick is 5 and Status still 0.
    std::int64_t Tick;
};

class SmfReaderBroken : public testing::TestWithParam<BrokenCase> {};

TEST_P(SmfReaderBroken, EndsWhereTheBytesCannotBeReadOn) {
    const BrokenCase& c = GetParam();
    Recorder recorder;
    const Midi::SmfWalk walk = Midi::WalkSmf(c.Bytes, recorder);
    EXPECT_EQ(walk.End, SmfEnd::Broken);
    EXPECT_EQ(recorder.Events.size(), c.EventsFirst);
    EXPECT_EQ(walk.Status, c.Status);
    EXPECT_EQ(walk.Tick, c.Tick);
}

// The chunk's length is the true one, so that a case built with it breaks on its events and not on
// its chunk.
std::string OneTrack(const std::string& events) {
    return Smf::Header(0, 1, 96) + "MTrk" + Smf::Big(static_cast<std::uint32_t>(events.size()), 4) +
           events;
}

// HeaderCutShort keeps 12 of the header's 14 bytes, and HeaderTooShort gives its length as 5 where
// the format needs 6. NumberOfFiveBytes has a delta whose fourth byte still asks for another. In
// NoRunningStatusAfterMeta the text event is handed on first, then 0x40 has no status to lean on.
// RealTimeByte reads a note, then delta 3 and 0xF8, which gives one event, status 0xF8 and tick 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmfReaderBroken,
    testing::Values(
        BrokenCase{"NotMidi", "RIFF0000RMIDdata", 0, 0, 0},
        BrokenCase{"HeaderCutShort", Smf::Header(0, 1, 96).substr(0, 12), 0, 0, 0},
        BrokenCase{"HeaderTooShort",
                   Smf::Bytes({'M', 'T', 'h', 'd', 0, 0, 0, 5, 0, 0, 0, 1, 0, 96}), 0, 0, 0},
        BrokenCase{"FewerTracksThanCounted", Smf::Header(1, 2, 96) + Smf::Track().End().Chunk(), 1,
                   0, 0},
        BrokenCase{"ChunkPastTheEnd",
                   Smf::Header(0, 1, 96) + "MTrk" + Smf::Big(9, 4) + Smf::Bytes({0, 0xFF}), 0, 0,
                   0},
        BrokenCase{"DataWithNoStatus", OneTrack(Smf::Bytes({0x05, 0x40, 0x40})), 0, 0, 5},
        BrokenCase{"NoRunningStatusAfterMeta",
                   OneTrack(Smf::Bytes({0, 0xFF, 0x01, 0, 0, 0x40, 0x40})), 1, 0, 0},
        BrokenCase{"StatusAmongData", OneTrack(Smf::Bytes({0, 0x90, 0x40, 0x90})), 0, 0x90, 0},
        BrokenCase{"NumberOfFiveBytes", OneTrack(Smf::Bytes({0x81, 0x81, 0x81, 0x81, 0x01})), 0, 0,
                   0},
        BrokenCase{"RealTimeByte", OneTrack(Smf::Bytes({0, 0x90, 60, 1, 3, 0xF8})), 1, 0xF8, 3},
        BrokenCase{"PacketPastTheTrack", OneTrack(Smf::Bytes({2, 0xF7, 0x05, 0x01})), 0, 0xF7, 2},
        BrokenCase{"MetaPastTheTrack", OneTrack(Smf::Bytes({0, 0xFF, 0x03, 0x10, 'a'})), 0, 0xFF,
                   0}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST(SmfReader, TheFileStartIsReadAsFarAsItGoes) {
    Smf::Track track;
    track.Name(0, "Start").NoteOn(0, 0, 60).NoteOn(0, 0, 62).End(10);
    const std::string file = Smf::File({track}, 96, 0);
    // The end event is four bytes, its delta and FF 2F 00; the other two cut off are the second
    // note's data bytes.
    const std::string start = file.substr(0, file.size() - 6); // the second note cut
    Recorder whole;
    EXPECT_EQ(Midi::WalkSmf(start, whole).End, SmfEnd::Broken);
    EXPECT_TRUE(whole.Events.empty()); // the chunk runs past the bytes
    Recorder partial;
    // With SmfBytes::Start a chunk longer than the bytes at hand is read as far as they go. The
    // walk still ends Broken at the cut note, after the name and the first note.
    EXPECT_EQ(Midi::WalkSmf(start, partial, SmfBytes::Start).End, SmfEnd::Broken);
    ASSERT_EQ(partial.Events.size(), 2u);
    EXPECT_EQ(partial.Events[0].Data, "Start");
}

} // namespace
