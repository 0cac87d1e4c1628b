// A song's events as a port takes them: every event of a small file walked by the reader and
// turned into bytes.
#include "platform/mci/midi_event_bytes.h"

#include "midi/smf_reader.h"
#include "smf_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Message = std::vector<unsigned char>;

class Sender : public Midi::SmfVisitor {
public:
    Midi::Step OnEvent(const Midi::SmfEvent& event) {
        const auto bytes = Bytes.Take(event);
        if (!bytes.empty())
            Sent.emplace_back(bytes.begin(), bytes.end());
        return Midi::Step::Go;
    }
    MidiOut::EventBytes Bytes;
    std::vector<Message> Sent;
};

std::vector<Message> SentOf(const Smf::Track& track) {
    const std::string file = Smf::File({track}, 480, 0);
    Sender sender;
    EXPECT_EQ(Midi::WalkSmf(file, sender).End, Midi::SmfEnd::Done);
    return sender.Sent;
}

TEST(MidiEventBytes, ChannelMessagesGoOutWithTheirStatusAlsoUnderRunningStatus) {
    Smf::Track track;
    track.NoteOn(0, 0, 60, 100)
        .Raw(Smf::Bytes({0x00, 62, 90}))           // running status: another note-on
        .Raw(Smf::Bytes({0x10, 0xC3, 5}))          // program change, one data byte
        .Raw(Smf::Bytes({0x00, 7}))                // running program change
        .Raw(Smf::Bytes({0x00, 0xE1, 0x00, 0x40})) // pitch bend
        .Raw(Smf::Bytes({0x00, 0xD2, 0x33}))       // channel pressure
        .Control(5, 15, 7, 100)
        .End();
    EXPECT_EQ(SentOf(track), (std::vector<Message>{{0x90, 60, 100},
                                                   {0x90, 62, 90},
                                                   {0xC3, 5},
                                                   {0xC3, 7},
                                                   {0xE1, 0x00, 0x40},
                                                   {0xD2, 0x33},
                                                   {0xBF, 7, 100}}));
}

TEST(MidiEventBytes, MetaEventsSendNothing) {
    Smf::Track track;
    track.Tempo(0, 500000).Name(0, "\x83\x65\x83\x58\x83\x67").Meta(0, 0x05, "la").End();
    EXPECT_TRUE(SentOf(track).empty());
}

TEST(MidiEventBytes, SystemExclusiveGoesOutWholeFromBothForms) {
    const Message gsReset = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    Smf::Track track;
    // Written whole after F0.
    track.Event(0,
                Smf::Bytes({0xF0, 10, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}));
    // Split: an F0 packet, a channel event between, and two F7 packets that go on with it.
    track.Event(0, Smf::Bytes({0xF0, 4, 0x41, 0x10, 0x42, 0x12}))
        .NoteOn(0, 1, 64)
        .Event(0, Smf::Bytes({0xF7, 3, 0x40, 0x00, 0x7F}))
        .Event(0, Smf::Bytes({0xF7, 3, 0x00, 0x41, 0xF7}));
    // An escape: an F7 event with no message open sends its bytes as they are.
    track.Event(0, Smf::Bytes({0xF7, 1, 0xFA}));
    track.End();
    EXPECT_EQ(SentOf(track), (std::vector<Message>{gsReset, {0x91, 64, 100}, gsReset, {0xFA}}));
}

TEST(MidiEventBytes, AnUnfinishedMessageIsNeverSent) {
    Smf::Track track;
    track
        .Event(0, Smf::Bytes({0xF0, 3, 0x43, 0x10, 0x4C}))       // never ended
        .Event(0, Smf::Bytes({0xF0, 4, 0x7E, 0x7F, 0x09, 0x01})) // a new one begins
        .Event(0, Smf::Bytes({0xF7, 1, 0xF7}))
        .End();
    EXPECT_EQ(SentOf(track), (std::vector<Message>{{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}));

    // A song that stops in the middle of a message leaves nothing of it for the next.
    Smf::Track first;
    first.Event(0, Smf::Bytes({0xF0, 2, 0x43, 0x10})).End();
    const std::string file = Smf::File({first}, 480, 0);
    Sender sender;
    Midi::WalkSmf(file, sender);
    EXPECT_TRUE(sender.Bytes.InSysEx());
    sender.Bytes.Reset();
    EXPECT_FALSE(sender.Bytes.InSysEx());
    Smf::Track second;
    second.Event(0, Smf::Bytes({0xF7, 1, 0xF7})).End();
    const std::string next = Smf::File({second}, 480, 0);
    Midi::WalkSmf(next, sender);
    EXPECT_EQ(sender.Sent, (std::vector<Message>{{0xF7}}));
}

TEST(MidiEventBytes, ChannelMessageHasTheDataBytesOfItsKind) {
    EXPECT_EQ(MidiOut::ChannelMessage(0x93, 60, 1), (Message{0x93, 60, 1}));
    EXPECT_EQ(MidiOut::ChannelMessage(0xC0, 5, 9), (Message{0xC0, 5}));
    EXPECT_EQ(MidiOut::ChannelMessage(0xDF, 5, 9), (Message{0xDF, 5}));
    EXPECT_EQ(MidiOut::ChannelMessage(0xEF, 0, 0x40), (Message{0xEF, 0, 0x40}));
}

} // namespace
