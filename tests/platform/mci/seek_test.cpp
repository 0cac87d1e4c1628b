// The seek and the tempo on the real synthesiser, rendered offline: a song moved to a time
// sounds from there as the same song played from its start, whatever it changed before
// (program, pan, bend range, tempo) and whichever way it was moved; a paused song stays paused
// at its new place; a move past the end ends it with its one notice; the rate changes its
// times and its pace; the words follow the move.
#include "sample_recorder.h"
#include "service_fixture.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using Smf::Track;

constexpr int Division = 480;
constexpr std::int64_t Window = SampleRate / 20; // 50 ms
constexpr std::int64_t Slack = SampleRate / 500; // 2 ms

// Four seconds at 120 beats a minute, then the tempo doubles. Notes of a sixteenth on two
// channels, a sixteenth apart, in sounds that end at once when let go: 200 ms after any point
// every note sounding was struck after it, and no two notes struck at different times sound
// together (their sum would depend on the player's clock to the millisecond). On the way: the
// program and the pan change (1.5 s), the bend range becomes an octave and the bend goes up
// (2.5 s), the tempo doubles (4 s), the pan moves again (4.5 s); it ends at 6 s.
std::string ChangingSong() {
    Track track;
    track.Tempo(0, 500000).Program(0, 0, 16).Program(0, 1, 18).Control(0, 0, 10, 20);
    track.Control(0, 1, 10, 100).Control(0, 0, 7, 110);
    const int step = Division / 4; // a sixteenth sounding and a sixteenth quiet
    const int keys[] = {60, 64, 67, 72};
    for (int i = 0; i < 16 * 4; ++i) {
        const int tick = i * step;
        // The quiet before each pair of notes, taken by the first event at their tick.
        std::uint32_t wait = i == 0 ? 0 : static_cast<std::uint32_t>(step / 2);
        const auto next = [&wait] { return std::exchange(wait, 0); };
        if (tick == 3 * Division) // 1.5 s
            track.Program(next(), 0, 80).Control(0, 0, 10, 110).Control(0, 1, 10, 10);
        if (tick == 5 * Division) { // 2.5 s: RPN 0 (bend range) to 12 semitones, bend up 6
            track.Control(next(), 0, 101, 0).Control(0, 0, 100, 0).Control(0, 0, 6, 12);
            track.Control(0, 0, 38, 0).Event(0, Smf::Bytes({0xE0, 0x00, 0x50}));
        }
        if (tick == 8 * Division) // 4 s
            track.Tempo(next(), 250000);
        if (tick == 10 * Division) // 4.5 s
            track.Control(next(), 0, 10, 64).Control(0, 1, 10, 127);
        const int key = keys[i % 4];
        track.NoteOn(next(), 0, key, 90).NoteOn(0, 1, key - 12, 70);
        track.NoteOff(static_cast<std::uint32_t>(step / 2), 0, key).NoteOff(0, 1, key - 12);
    }
    track.End(0);
    return Smf::File({track}, Division);
}

// Each 50 ms window's level in dB, per side, of count frames from first.
std::vector<double> Levels(SampleRecorder& recorder, std::int64_t first, std::int64_t count) {
    std::vector<double> levels;
    for (int side = 0; side < 2; ++side) {
        const std::vector<float> samples = recorder.Samples(side, first, count);
        for (std::size_t at = 0; at + Window <= samples.size(); at += Window) {
            double energy = 0;
            for (std::size_t i = at; i < at + Window; ++i)
                energy += double{samples[i]} * samples[i];
            levels.push_back(10 * std::log10(energy / Window + 1e-20));
        }
    }
    return levels;
}

// The loudest of the 50 ms windows' levels, in dB, of count frames from first.
double Loudest(SampleRecorder& recorder, std::int64_t first, std::int64_t count) {
    const std::vector<double> levels = Levels(recorder, first, count);
    return *std::max_element(levels.begin(), levels.end());
}

class SeekTest : public ServiceTest {
protected:
    // The song played from its start for seconds, recorded; answers the frame it started at.
    std::int64_t PlayFromStart(SampleRecorder& recorder, NoticeRecorder& window,
                               const std::string& song, double seconds) {
        const MciDeviceId id = OpenSong("reference.mid", song);
        TurnOffEffects();
        const std::int64_t start = recorder.Hold();
        EXPECT_EQ(Service().Play(id, &window), MCIERR_NONE);
        EXPECT_TRUE(recorder.Advance(static_cast<std::int64_t>(seconds * SampleRate)));
        Service().Close(id);
        return start;
    }

    enum class Effects { On, Off };

    // Opens song into id and plays it from its start, recorded, until frames of it are
    // rendered (none: the player has not had a block yet); the audio thread is then held
    // between two blocks. With the effects off, reverb and chorus are off from its first block.
    testing::AssertionResult PlayedFor(SampleRecorder& recorder, NoticeRecorder& window,
                                       const std::string& song, std::int64_t frames,
                                       MciDeviceId& id, Effects effects = Effects::On) {
        id = OpenSong("song.mid", song);
        if (effects == Effects::Off)
            TurnOffEffects();
        if (recorder.Hold() < 0)
            return testing::AssertionFailure() << "the audio thread was never held";
        if (const MciError error = Service().Play(id, &window); error != MCIERR_NONE)
            return testing::AssertionFailure() << "the play failed: " << error;
        if (!recorder.Advance(frames))
            return testing::AssertionFailure() << frames << " frames were never rendered";
        return testing::AssertionSuccess();
    }
};

TEST_F(SeekTest, ASongMovedAnywhereSoundsAsPlayedFromItsStart) {
    const std::string song = ChangingSong();
    struct Case {
        const char* Name;
        double PlayedFirst; // seconds played before the move: past the target or short of it
        double Target;
    };
    const Case cases[] = {
        {"back to before the program and pan change", 3.2, 1.03},
        {"on to after the program and pan change", 0.4, 1.98},
        {"back to after the bend range", 5.5, 2.77},
        {"on to after the tempo doubles", 0.4, 4.41},
        {"back to after the tempo and the last pan", 4.9, 4.63},
        {"back to the very start", 2.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SampleRecorder recorder(Service().Engine());
        NoticeRecorder window;
        const std::int64_t reference = PlayFromStart(recorder, window, song, 6.5);
        NoticeRecorder moved;
        MciDeviceId id = 0;
        ASSERT_TRUE(PlayedFor(recorder, moved, song,
                              static_cast<std::int64_t>(c.PlayedFirst * SampleRate), id));
        ASSERT_EQ(Service().Seek(id, static_cast<std::int64_t>(c.Target * 1e6)), MCIERR_NONE);
        TurnOffEffects();
        const std::int64_t seekedAt = recorder.Hold();
        MciSongTimes times;
        ASSERT_EQ(Service().GetTimes(id, times), MCIERR_NONE);
        // The tick the song was moved to, which the position tells; no later than asked.
        EXPECT_LE(times.Position, static_cast<std::int64_t>(c.Target * 1e6));
        EXPECT_GT(times.Position, static_cast<std::int64_t>(c.Target * 1e6) - 5000);
        const std::int64_t after = SampleRate / 5; // 200 ms
        const std::int64_t length = SampleRate;
        ASSERT_TRUE(recorder.Advance(after + length));
        Service().Close(id);
        moved.WaitForNotices(1);
        const std::vector<double> heard = Levels(recorder, seekedAt + after, length);
        const std::int64_t same = reference + times.Position * SampleRate / 1000000 + after;
        const std::vector<double> expected = Levels(recorder, same, length);
        ASSERT_EQ(heard.size(), expected.size());
        // The player counts time in whole milliseconds, from where it last started counting
        // (its start, or the move): the events after a move can come up to two of them
        // earlier or later than after a play from the start. Each window is compared with the
        // nearest of the song's windows within that much.
        std::vector<std::vector<double>> near;
        for (std::int64_t shift = -Slack; shift <= Slack; shift += 8)
            near.push_back(Levels(recorder, same + shift, length));
        const double loudest = *std::max_element(expected.begin(), expected.end());
        ASSERT_GT(loudest, -60.0) << "the song is heard";
        int compared = 0;
        for (std::size_t i = 0; i < heard.size(); ++i) {
            if (expected[i] < loudest - 20)
                continue;
            ++compared;
            double closest = expected[i];
            for (const std::vector<double>& levels : near) {
                if (std::fabs(levels[i] - heard[i]) < std::fabs(closest - heard[i]))
                    closest = levels[i];
            }
            EXPECT_NEAR(heard[i], closest, 0.5) << "window " << i % (heard.size() / 2)
                                                << (i < heard.size() / 2 ? " left" : " right");
        }
        EXPECT_GT(compared, static_cast<int>(heard.size()) / 2);
        // Nothing was told before the close: the play was still pending.
        ASSERT_EQ(moved.Notices.size(), 1u);
        EXPECT_EQ(moved.Notices.back().Code, MCI_NOTIFY_ABORTED);
    }
}

TEST_F(SeekTest, ANoteSoundingAtTheTargetIsNotStruckAgainButOneStruckThereIs) {
    // One long note from 0 to 4 s; another struck at 3 s exactly.
    Track track;
    track.Program(0, 0, 16)
        .NoteOn(0, 0, 60)
        .NoteOn(6 * Division, 0, 67)
        .NoteOff(2 * Division, 0, 60);
    track.NoteOff(0, 0, 67).End(Division);
    const std::string song = Smf::File({track}, Division);
    struct Case {
        std::int64_t To;
        bool Heard;
        bool Started; // the player has had a block to read the song in
    };
    for (const Case c :
         {Case{2'000'000, false, true}, Case{3'000'000, true, true}, Case{1'000, false, true},
          Case{2'000'000, false, false}, Case{3'000'000, true, false}}) {
        SCOPED_TRACE(std::to_string(c.To) + (c.Started ? "" : " before the first block"));
        SampleRecorder recorder(Service().Engine());
        NoticeRecorder window;
        MciDeviceId id = 0;
        ASSERT_TRUE(
            PlayedFor(recorder, window, song, c.Started ? SampleRate / 2 : 0, id, Effects::Off));
        ASSERT_EQ(Service().Seek(id, c.To), MCIERR_NONE);
        const std::int64_t at = recorder.Hold();
        ASSERT_TRUE(recorder.Advance(SampleRate / 2));
        const double loudest = Loudest(recorder, at, SampleRate / 2);
        if (c.Heard)
            EXPECT_GT(loudest, -50.0);
        else
            EXPECT_LT(loudest, -90.0);
        MciSongTimes times;
        ASSERT_EQ(Service().GetTimes(id, times), MCIERR_NONE);
        EXPECT_GT(times.Position, c.To + 400'000) << "it played on from there";
        EXPECT_LT(times.Position, c.To + 600'000);
        Service().Close(id);
    }
}

TEST_F(SeekTest, TheStateIsSetInTheSongsOrderNotReplayedTrackByTrack) {
    // The pan of channel 1: hard right from the second track at 0.5 s, then hard left from the
    // first at 1 s. The player's own seek would replay the first track's events before the
    // second's, and leave it right.
    Track first;
    Track second;
    first.Program(0, 0, 16).Control(Division * 2, 0, 10, 0);
    for (int i = 0; i < 8; ++i)
        first.NoteOn(i == 0 ? Division * 2 : 0, 0, 60).NoteOff(Division / 2, 0, 60);
    first.End(0);
    second.Control(Division, 0, 10, 127).End(Division * 8);
    const std::string song = Smf::File({first, second}, Division);
    for (const double playedFirst : {0.0, 3.0}) {
        SCOPED_TRACE(playedFirst);
        SampleRecorder recorder(Service().Engine());
        NoticeRecorder window;
        MciDeviceId id = 0;
        ASSERT_TRUE(PlayedFor(recorder, window, song,
                              static_cast<std::int64_t>(playedFirst * SampleRate) + 256, id,
                              Effects::Off));
        ASSERT_EQ(Service().Seek(id, 1'600'000), MCIERR_NONE);
        const std::int64_t at = recorder.Hold();
        ASSERT_TRUE(recorder.Advance(SampleRate));
        const std::vector<double> levels = Levels(recorder, at, SampleRate);
        const auto half = static_cast<std::ptrdiff_t>(levels.size() / 2);
        const double left = *std::max_element(levels.begin(), levels.begin() + half);
        const double right = *std::max_element(levels.begin() + half, levels.end());
        EXPECT_GT(left, -50.0);
        EXPECT_GT(left, right + 20) << "hard left";
        Service().Close(id);
    }
}

TEST_F(SeekTest, APausedSongMovedStaysPausedThereAndPlaysOnFromThere) {
    SampleRecorder recorder(Service().Engine());
    NoticeRecorder window;
    MciDeviceId id = 0;
    ASSERT_TRUE(PlayedFor(recorder, window, ChangingSong(), SampleRate, id));
    ASSERT_EQ(Service().Pause(id), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Notices.back().Code, MCI_NOTIFY_ABORTED);
    ASSERT_EQ(Service().Seek(id, 3'000'000), MCIERR_NONE);
    const std::int64_t seeked = recorder.Hold();
    MciSongTimes times;
    ASSERT_EQ(Service().GetTimes(id, times), MCIERR_NONE);
    EXPECT_NEAR(static_cast<double>(times.Position), 3e6, 5000);
    // Paused: nothing is heard, the position stays.
    ASSERT_TRUE(recorder.Advance(SampleRate / 2));
    EXPECT_LT(Loudest(recorder, seeked + 2048, SampleRate / 4), -80.0);
    MciSongTimes still;
    ASSERT_EQ(Service().GetTimes(id, still), MCIERR_NONE);
    EXPECT_EQ(still.Position, times.Position);
    EXPECT_EQ(window.Notices.size(), 1u);
    // Played, it goes on from there.
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(recorder.Advance(SampleRate / 2));
    MciSongTimes later;
    ASSERT_EQ(Service().GetTimes(id, later), MCIERR_NONE);
    EXPECT_GT(later.Position, times.Position + 400'000);
    EXPECT_LT(later.Position, times.Position + 600'000);
    EXPECT_GT(Loudest(recorder, recorder.Hold() - SampleRate / 4, SampleRate / 4), -60.0);
    Service().Close(id);
}

TEST_F(SeekTest, AMovePastTheEndEndsTheSongWithItsOneNotice) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        SampleRecorder recorder(Service().Engine());
        NoticeRecorder window;
        MciDeviceId id = 0;
        ASSERT_TRUE(PlayedFor(recorder, window, ChangingSong(), SampleRate / 2, id));
        std::size_t told = 0;
        if (paused) {
            ASSERT_EQ(Service().Pause(id), MCIERR_NONE);
            told = 1; // its aborted notice
        }
        MciSongTimes times;
        ASSERT_EQ(Service().GetTimes(id, times), MCIERR_NONE);
        ASSERT_EQ(Service().Seek(id, times.Length + 1'000'000), MCIERR_NONE);
        ASSERT_EQ(Service().GetTimes(id, times), MCIERR_NONE);
        EXPECT_EQ(times.Position, times.Length);
        if (!paused) {
            ASSERT_TRUE(window.WaitForNotices(1));
            EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_SUCCESSFUL);
        } else {
            // Paused at the end, it ends once played.
            ASSERT_TRUE(recorder.Advance(SampleRate / 4));
            window.Linger(100);
            ASSERT_EQ(window.Notices.size(), told);
            ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
            ASSERT_TRUE(recorder.Advance(SampleRate / 4));
            ASSERT_TRUE(window.WaitForNotices(2));
            EXPECT_EQ(window.Notices[1].Code, MCI_NOTIFY_SUCCESSFUL);
        }
        ASSERT_TRUE(recorder.Advance(SampleRate / 2));
        window.Linger(100);
        EXPECT_EQ(window.Notices.size(), paused ? 2u : 1u);
        Service().Close(id);
    }
}

TEST_F(SeekTest, APlayMovedKeepsItsPendingNoticeForTheSongsEnd) {
    SampleRecorder recorder(Service().Engine());
    NoticeRecorder window;
    MciDeviceId id = 0;
    ASSERT_TRUE(PlayedFor(recorder, window, ChangingSong(), SampleRate / 2, id));
    // Several moves within one block: the last one counts.
    ASSERT_EQ(Service().Seek(id, 3'500'000), MCIERR_NONE);
    ASSERT_EQ(Service().Seek(id, 1'000'000), MCIERR_NONE);
    ASSERT_EQ(Service().Seek(id, 4'200'000), MCIERR_NONE);
    ASSERT_TRUE(recorder.Advance(SampleRate / 10));
    window.Linger(50);
    EXPECT_TRUE(window.Notices.empty());
    MciSongTimes times;
    ASSERT_EQ(Service().GetTimes(id, times), MCIERR_NONE);
    EXPECT_GT(times.Position, 4'200'000 - 5000);
    EXPECT_LT(times.Position, 4'400'000);
    // The song, six seconds long, has less than two left.
    ASSERT_TRUE(recorder.Advance(SampleRate * 3));
    ASSERT_TRUE(window.WaitForNotices(1));
    window.Linger(100);
    ASSERT_EQ(window.Notices.size(), 1u);
    EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_SUCCESSFUL);
    Service().Close(id);
}

TEST_F(SeekTest, TheRateChangesThePaceAndTheTimesAndEachSongStartsAtOne) {
    SampleRecorder recorder(Service().Engine());
    NoticeRecorder window;
    const MciDeviceId id = OpenSong("song.mid", ChangingSong());
    MciSongTimes plain;
    ASSERT_EQ(Service().GetTimes(id, plain), MCIERR_NONE);
    EXPECT_EQ(Service().Rate(id), 1.0);
    for (const double wrong : {0.49, 2.01, 0.0, -1.0, std::nan("")})
        EXPECT_EQ(Service().SetRate(id, wrong), MCIERR_FAILURE) << wrong;
    EXPECT_EQ(Service().SetRate(999, 1.5), MCIERR_INVALID_DEVICE_ID);
    ASSERT_EQ(Service().SetRate(id, 2.0), MCIERR_NONE);
    EXPECT_EQ(Service().Rate(id), 2.0);
    MciSongTimes fast;
    ASSERT_EQ(Service().GetTimes(id, fast), MCIERR_NONE);
    EXPECT_NEAR(static_cast<double>(fast.Length), plain.Length / 2.0, 1);
    ASSERT_GE(recorder.Hold(), 0);
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(recorder.Advance(SampleRate));
    // One second at twice the pace: two seconds of the song, counted as one.
    ASSERT_EQ(Service().GetTimes(id, fast), MCIERR_NONE);
    EXPECT_NEAR(static_cast<double>(fast.Position), 1e6, 30000);
    ASSERT_EQ(Service().SetRate(id, 0.5), MCIERR_NONE);
    MciSongTimes slow;
    ASSERT_EQ(Service().GetTimes(id, slow), MCIERR_NONE);
    EXPECT_NEAR(static_cast<double>(slow.Position), 4e6, 120000);
    EXPECT_NEAR(static_cast<double>(slow.Length), plain.Length * 2.0, 2);
    // A seek counts in the times at the rate: 5 s at half pace is 2.5 s of the song.
    ASSERT_EQ(Service().Seek(id, 5'000'000), MCIERR_NONE);
    ASSERT_EQ(Service().GetTimes(id, slow), MCIERR_NONE);
    EXPECT_NEAR(static_cast<double>(slow.Position), 5e6, 10000);
    ASSERT_TRUE(recorder.Advance(SampleRate));
    ASSERT_EQ(Service().GetTimes(id, slow), MCIERR_NONE);
    EXPECT_NEAR(static_cast<double>(slow.Position), 6e6, 60000);
    Service().Close(id);
    const MciDeviceId next = OpenSong("next.mid", ChangingSong());
    EXPECT_EQ(Service().Rate(next), 1.0);
    MciSongTimes nextTimes;
    ASSERT_EQ(Service().GetTimes(next, nextTimes), MCIERR_NONE);
    EXPECT_EQ(nextTimes.Length, plain.Length);
    Service().Close(next);
}

TEST_F(SeekTest, TheWordsFollowTheMoveWithNoBurst) {
    // A syllable every half second, from 0.5 s.
    Track words;
    Track notes;
    for (int i = 0; i < 16; ++i)
        words.Meta(i == 0 ? Division : Division, 0x05,
                   std::string{'\x82', static_cast<char>(0xA0 + 2 * (i % 8))});
    words.End(Division);
    notes.NoteOn(0, 0, 60).NoteOff(Division * 17, 0, 60).End(0);
    SampleRecorder recorder(Service().Engine());
    NoticeRecorder window;
    MciDeviceId id = 0;
    ASSERT_TRUE(
        PlayedFor(recorder, window, Smf::File({words, notes}, Division), SampleRate * 7 / 10, id));
    EXPECT_EQ(Service().CurrentSyllable(id), 0);
    struct Move {
        std::int64_t To;
        int Syllable;
    };
    // At once, before any block: the syllable at the new place, forward and back.
    for (const Move move : {Move{5'200'000, 9}, Move{1'600'000, 2}, Move{300'000, -1},
                            Move{8'000'000, 15}, Move{500'000, 0}}) {
        ASSERT_EQ(Service().Seek(id, move.To), MCIERR_NONE);
        EXPECT_EQ(Service().CurrentSyllable(id), move.Syllable) << move.To;
    }
    ASSERT_EQ(Service().Seek(id, 3'100'000), MCIERR_NONE);
    EXPECT_EQ(Service().CurrentSyllable(id), 5);
    ASSERT_TRUE(recorder.Advance(SampleRate / 10));
    EXPECT_EQ(Service().CurrentSyllable(id), 5);
    ASSERT_TRUE(recorder.Advance(SampleRate / 2));
    EXPECT_EQ(Service().CurrentSyllable(id), 6);
    Service().Close(id);
}

TEST_F(SeekTest, ASongThatCannotBeTimedOrNoSongIsNotMoved) {
    EXPECT_EQ(Service().Seek(12345, 0), MCIERR_INVALID_DEVICE_ID);
    MciDeviceId id = 0;
    Track track;
    track.NoteOn(0, 0, 60).NoteOff(480, 0, 60).End(0);
    ASSERT_EQ(Service().OpenUnchecked(Smf::File({track}).substr(0, 30), id), MCIERR_NONE);
    EXPECT_EQ(Service().Seek(id, 100000), MCIERR_FAILURE);
    Service().Close(id);
}

} // namespace
