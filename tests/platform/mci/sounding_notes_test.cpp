// The table of notes sounding at a port, and the messages that silence it.
#include "platform/mci/sounding_notes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Message = std::vector<unsigned char>;

void Send(MidiOut::SoundingNotes& notes, const Message& message) {
    notes.Note(message);
}

TEST(SoundingNotes, NoteOnSetsAndNoteOffOrVelocityZeroClears) {
    MidiOut::SoundingNotes notes;
    Send(notes, {0x90, 60, 100});
    Send(notes, {0x9F, 127, 1});
    Send(notes, {0x93, 0, 64});
    EXPECT_EQ(notes.Count(), 3);
    EXPECT_TRUE(notes.Sounding(0, 60));
    EXPECT_TRUE(notes.Sounding(15, 127));
    EXPECT_FALSE(notes.Sounding(1, 60));
    Send(notes, {0x80, 60, 64});
    Send(notes, {0x9F, 127, 0});
    EXPECT_FALSE(notes.Sounding(0, 60));
    EXPECT_FALSE(notes.Sounding(15, 127));
    EXPECT_EQ(notes.Count(), 1);
    // Other messages leave the table alone; so does a note-off of a note not sounding.
    Send(notes, {0xB3, 0x40, 127});
    Send(notes, {0xC3, 0});
    Send(notes, {0xF0, 0x93, 0x01, 0xF7});
    Send(notes, {0x85, 10, 0});
    EXPECT_EQ(notes.Count(), 1);
    EXPECT_TRUE(notes.Sounding(3, 0));
    EXPECT_FALSE(notes.Sounding(16, 0));
    EXPECT_FALSE(notes.Sounding(0, 128));
}

TEST(SoundingNotes, AllOffReleasesEachNoteThenPedalAndBothAllOffsOnEveryChannel) {
    MidiOut::SoundingNotes notes;
    Send(notes, {0x99, 36, 100});
    Send(notes, {0x90, 64, 100});
    Send(notes, {0x90, 60, 100});
    Send(notes, {0x90, 60, 110}); // struck again: one release is enough
    const std::vector<Message> off = notes.AllOff();
    ASSERT_EQ(off.size(), 3u + 16 * 3);
    EXPECT_EQ(off[0], (Message{0x80, 60, 0x40}));
    EXPECT_EQ(off[1], (Message{0x80, 64, 0x40}));
    EXPECT_EQ(off[2], (Message{0x89, 36, 0x40}));
    for (int channel = 0; channel < 16; ++channel) {
        const auto status = static_cast<unsigned char>(0xB0 | channel);
        EXPECT_EQ(off[3 + channel * 3], (Message{status, 0x40, 0})) << channel;
        EXPECT_EQ(off[3 + channel * 3 + 1], (Message{status, 123, 0})) << channel;
        EXPECT_EQ(off[3 + channel * 3 + 2], (Message{status, 120, 0})) << channel;
    }
    EXPECT_EQ(notes.Count(), 0);
    // Silent already: only the controllers.
    EXPECT_EQ(notes.AllOff().size(), 16u * 3);
}

} // namespace
