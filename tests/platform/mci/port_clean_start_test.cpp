// The clean start of a MIDI port between songs.
#include "platform/mci/port_clean_start.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Message = std::vector<unsigned char>;

TEST(PortCleanStart, EveryChannelGetsTheStateASongThatSetsNothingExpects) {
    const std::vector<Message> start = MidiOut::PortCleanStart();
    // The division below would drop a remainder and leave those messages unchecked.
    ASSERT_EQ(start.size() % 16, 0u);
    const std::size_t perChannel = start.size() / 16;
    for (int channel = 0; channel < 16; ++channel) {
        const auto cc = static_cast<unsigned char>(0xB0 | channel);
        // Order matters: bank select (0, 32) takes effect at the program change after it, and
        // 101/100 pick the pitch bend range before 6/38 set it to 2 semitones. The closing 127s
        // deselect it, so a later data entry cannot alter it. Bend 0x00, 0x40 is 0x40 << 7 = 8192,
        // the centre.
        const std::vector<Message> expected = {
            {cc, 121, 0},
            {static_cast<unsigned char>(0xE0 | channel), 0x00, 0x40},
            {cc, 0, 0},
            {cc, 32, 0},
            {static_cast<unsigned char>(0xC0 | channel), 0},
            {cc, 7, 100},
            {cc, 11, 127},
            {cc, 10, 64},
            {cc, 101, 0},
            {cc, 100, 0},
            {cc, 6, 2},
            {cc, 38, 0},
            {cc, 101, 127},
            {cc, 100, 127},
        };
        ASSERT_EQ(perChannel, expected.size());
        // Messages lie channel by channel: at 14 each, channel 3 has indices 42 to 55.
        const std::vector<Message> got(start.begin() + channel * perChannel,
                                       start.begin() + (channel + 1) * perChannel);
        EXPECT_EQ(got, expected) << "channel " << channel;
    }
}

} // namespace
