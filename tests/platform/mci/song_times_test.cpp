// The song's times that the service answers (its length and how far it has played) come
// from its tempo map: here against the clock of FluidSynth's own player, which is the time
// the listener hears, and through the service as it plays, pauses and ends.
#include "own_player.h"
#include "platform/mci/smf_check.h"
#include "service_fixture.h"
#include "wait_until.h"

#include <string>
#include <vector>

namespace {

using Smf::Track;

// When FluidSynth's player first reaches each of ticks, in microseconds of rendered sound
// (64-frame blocks at 44100 Hz), on a synthesiser of its own. -1 for ticks never reached.
std::vector<std::int64_t> PlayerTimes(const std::string& smf, const std::vector<int>& ticks) {
    OwnPlayer player(smf);
    std::vector<std::int64_t> times(ticks.size(), -1);
    std::size_t next = 0;
    const std::int64_t limit = std::int64_t{OwnPlayer::SampleRate} * 120;
    for (std::int64_t frames = OwnPlayer::Block;
         player.Playing && next < ticks.size() && frames < limit; frames += OwnPlayer::Block) {
        player.RenderBlock();
        const int tick = fluid_player_get_current_tick(player.Get());
        while (next < ticks.size() && tick >= ticks[next])
            times[next++] = frames * 1000000 / OwnPlayer::SampleRate;
    }
    return times;
}

struct TimesCase {
    const char* Name;
    std::string Bytes;
    std::vector<int> Ticks;                 // points to look at
    std::vector<std::int64_t> Microseconds; // where the tempo map puts them
};

class SongTimes : public ::testing::TestWithParam<TimesCase> {};

TEST_P(SongTimes, FallWhereThePlayerPlaysThem) {
    const TimesCase& row = GetParam();
    SmfCheck::TempoMap tempo;
    ASSERT_GT(SmfCheck::Length(row.Bytes, &tempo), 0);
    const std::vector<std::int64_t> heard = PlayerTimes(row.Bytes, row.Ticks);
    for (std::size_t i = 0; i < row.Ticks.size(); ++i) {
        SCOPED_TRACE(row.Ticks[i]);
        EXPECT_EQ(tempo.Microseconds(row.Ticks[i]), row.Microseconds[i]);
        // The player moves on in blocks of 1.45 ms, and takes up a tempo change in the block
        // it falls in.
        ASSERT_GE(heard[i], 0) << "never reached";
        EXPECT_NEAR(static_cast<double>(heard[i]), static_cast<double>(row.Microseconds[i]),
                    4000.0);
    }
}

std::vector<TimesCase> TimesCases() {
    const auto notes = [](std::uint32_t ticks) {
        Track track;
        track.NoteOn(0, 0, 60).NoteOff(ticks, 0, 60).End();
        return track;
    };
    Track slowing;
    slowing.Tempo(0, 500000).Tempo(960, 1000000).Tempo(960, 300000).End(960);
    Track fast = Track().Tempo(0, 250000).End(1920);
    Track late = Track().Tempo(480, 750000).End(1440);
    Track other = Track().Tempo(480, 400000).End(1440);
    return {
        // 120 beats a minute: a quarter note is half a second.
        {"noTempoAtAll", Smf::File({notes(1920)}), {480, 960, 1920}, {500000, 1000000, 2000000}},
        {"fastFromTheStart", Smf::File({fast, notes(1920)}), {480, 1920}, {250000, 1000000}},
        {"slowingThenFaster",
         Smf::File({slowing, notes(2880)}),
         {960, 1440, 1920, 2400, 2880},
         {1000000, 2000000, 3000000, 3300000, 3600000}},
        {"changeInTheSongsTrack",
         Smf::File({notes(1920), late}),
         {480, 960, 1920},
         {500000, 1250000, 2750000}},
        // Two tracks change the tempo at one tick: the later track's holds.
        {"twoChangesAtOneTick",
         Smf::File({late, other, notes(1440)}),
         {960, 1440},
         {900000, 1300000}},
        {"ninetySixTicksAQuarter",
         Smf::File({Track().Tempo(0, 600000).End(384)}, 96),
         {96, 384},
         {600000, 2400000}},
    };
}

INSTANTIATE_TEST_SUITE_P(Songs, SongTimes, ::testing::ValuesIn(TimesCases()),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(SongTimesOfBrokenBytes, LeaveTheMapAlone) {
    SmfCheck::TempoMap tempo(480, {{0, 1000000}});
    EXPECT_EQ(SmfCheck::Length("MThd", &tempo), -1);
    EXPECT_EQ(tempo.Microseconds(480), 1000000);
    EXPECT_EQ(tempo.Microseconds(-5), 0);
}

class ServiceTimes : public ServiceTest {};

TEST_F(ServiceTimes, FollowTheSongAsItPlaysPausesAndEnds) {
    // Two seconds at 120, then two beats at 60: four seconds in all.
    Track tempo;
    tempo.Tempo(0, 500000).Tempo(1920, 1000000).End(960);
    Track notes;
    notes.NoteOn(0, 0, 60).NoteOff(2880, 0, 60).End();
    const MciDeviceId id = OpenSong("slower.mid", Smf::File({tempo, notes}));
    MciSongTimes times;
    ASSERT_EQ(Service().GetTimes(id, times), MCIERR_NONE);
    EXPECT_EQ(times.Length, 4000000);
    EXPECT_EQ(times.Position, 0) << "nothing played yet";

    NoticeRecorder window;
    // The audio thread held between two blocks: the song starts with the next one.
    RenderMeter meter(Service().Engine(), 0);
    ASSERT_TRUE(WaitUntil([&] { return meter.Frames() > 0; }));
    const std::int64_t before = meter.Frames();
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(meter.Advance(SampleRate * 5 / 2));
    const std::int64_t played = (meter.Frames() - before) * 1000000 / SampleRate;
    ASSERT_EQ(Service().GetTimes(id, times), MCIERR_NONE);
    EXPECT_NEAR(static_cast<double>(times.Position), static_cast<double>(played), 5000.0)
        << "past the change of tempo";

    ASSERT_EQ(Service().Pause(id), MCIERR_NONE);
    const std::int64_t pausedAt = (Service().GetTimes(id, times), times.Position);
    ASSERT_TRUE(meter.Advance(SampleRate / 2));
    ASSERT_EQ(Service().GetTimes(id, times), MCIERR_NONE);
    EXPECT_EQ(times.Position, pausedAt) << "a pause holds the point";

    meter.Grant(RenderMeter::Unlimited);
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(WaitUntil([&] { return window.Notices.size() >= 2; }, 60000));
    EXPECT_EQ(window.Notices.back().Code, MCI_NOTIFY_SUCCESSFUL);
    ASSERT_EQ(Service().GetTimes(id, times), MCIERR_NONE);
    EXPECT_EQ(times.Position, times.Length) << "an ended song has played it all";

    ASSERT_EQ(Service().Close(id), MCIERR_NONE);
    EXPECT_EQ(Service().GetTimes(id, times), MCIERR_INVALID_DEVICE_ID);
}

TEST_F(ServiceTimes, AreUnknownForBytesOpenedUnchecked) {
    MciDeviceId id = 0;
    ASSERT_EQ(Service().OpenUnchecked("MThd broken", id), MCIERR_NONE);
    MciSongTimes times;
    EXPECT_EQ(Service().GetTimes(id, times), MCIERR_FAILURE);
    Service().Close(id);
}

} // namespace
