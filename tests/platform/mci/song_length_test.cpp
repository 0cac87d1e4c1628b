// The song's length that the service works out at open, against the count of FluidSynth's
// own player: the service watches for the song's end with it, so the two must agree.
#include "platform/mci/smf_check.h"

#include "own_player.h"
#include "smf_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Smf::Bytes;
using Smf::Track;

// How many ticks FluidSynth's player counts in the song, once it has read it (it reads a
// song only while it plays, so a few blocks are rendered on a synthesiser of its own).
int PlayerTotalTicks(const std::string& smf) {
    OwnPlayer player(smf);
    if (!player.Playing)
        return -1;
    for (int block = 0; block < 16; ++block)
        player.RenderBlock();
    return fluid_player_get_total_ticks(player.Get());
}

struct Case {
    const char* Name;
    std::string Bytes;
};

class SongLength : public ::testing::TestWithParam<Case> {};

TEST_P(SongLength, IsThePlayersCount) {
    // The player gets what the check hands over: the track chunks only.
    std::string playable;
    ASSERT_EQ(SmfCheck::Check(GetParam().Bytes, &playable), MCIERR_NONE);
    const std::int64_t ours = SmfCheck::Length(playable);
    ASSERT_GT(ours, 0);
    EXPECT_EQ(ours, SmfCheck::Length(GetParam().Bytes));
    EXPECT_EQ(ours, PlayerTotalTicks(playable));
}

std::vector<Case> Songs() {
    Track textAtEnd;
    textAtEnd.NoteOn(0, 0, 60).NoteOff(480, 0, 60).Name(200, "coda").Meta(100, 0x01, "x").End(30);
    Track sysexLast;
    sysexLast.NoteOn(0, 0, 60).NoteOff(96, 0, 60);
    sysexLast.Event(500, Bytes({0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7})).End(7);
    Track runningStatus;
    runningStatus.NoteOn(0, 0, 60).Event(10, Bytes({62, 100})).Event(900, Bytes({60, 0})).End();
    Track afterEnd = Track().NoteOn(0, 0, 60).NoteOff(240, 0, 60).End(16);
    afterEnd.Raw(Bytes({0x40, 0x90, 0x3C, 0x40}));
    Track shortTrack = Track().NoteOn(0, 1, 50).NoteOff(100, 1, 50).End();
    Track longTrack = Track().Tempo(0, 400000).Name(0, "long").End(100000);
    Track noEnd = Track().NoteOn(0, 0, 60).NoteOff(300, 0, 60);
    return {
        {"beats", Smf::Song(12)},
        {"heldChord", Smf::Song(6, 3, true)},
        {"metaEventsBeforeTheEnd", Smf::File({textAtEnd})},
        {"sysexBeforeTheEnd", Smf::File({sysexLast})},
        {"runningStatus", Smf::File({runningStatus}, 96, 0)},
        {"bytesAfterTheEnd", Smf::File({afterEnd})},
        {"longestTrackIsAnEmptyOne", Smf::File({shortTrack, longTrack, shortTrack})},
        {"trackWithoutItsEnd", Smf::File({Track().End(700), noEnd})},
        {"bytesAfterTheLastTrack", Smf::File({shortTrack, afterEnd}) + "MTrk" + Smf::Big(99, 4)},
        {"otherChunksBetween", Smf::Header(1, 2, 480) + "XFIH" + Smf::Big(6, 4) + "------" +
                                   shortTrack.Chunk() + "XFKM" + Smf::Big(0, 4) + afterEnd.Chunk()},
    };
}

INSTANTIATE_TEST_SUITE_P(Songs, SongLength, ::testing::ValuesIn(Songs()),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(SongLengthOfBrokenBytes, IsUnknown) {
    EXPECT_EQ(SmfCheck::Length("RIFF"), -1);
    EXPECT_EQ(SmfCheck::Length(Smf::Header(1, 1, 480) + "MTrk" + Smf::Big(40, 4) + "\x00\x90"), -1);
    const std::string cut = Track().NoteOn(0, 0, 60).Raw(Bytes({0x83})).Chunk();
    EXPECT_EQ(SmfCheck::Length(Smf::Header(0, 1, 480) + cut), -1);
}

} // namespace
