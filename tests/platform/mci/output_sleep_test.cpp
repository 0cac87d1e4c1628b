// The audio output stops when nothing has played for a while, and comes back for the next
// play on a synthesiser that kept its state.
#include "service_fixture.h"
#include "wait_until.h"

namespace {

// Handles events until the output is asleep, or gives up after a while.
bool WaitUntilAsleep() {
    return WaitUntil([] { return FluidMciService::Instance().OutputAsleep(); });
}

// Handles events until the meter has seen frames in all, or gives up after a while.
bool WaitForFrames(RenderMeter& meter, std::int64_t frames) {
    // Frames() counts from the meter's start, so a caller who wants more of them adds to an
    // earlier count, as stoppedAt + SampleRate does below.
    return WaitUntil([&] { return meter.Frames() >= frames; });
}

// Service tests with a sleep delay of 20, short enough to wait for. Tests that loop call SetUp()
// again for each round and get the same delay through this override.
class OutputSleep : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        Service().SetSleepDelay(20);
    }
};

TEST_F(OutputSleep, EachWayPlayingEndsLetsTheOutputStopOnceItIsQuiet) {
    enum class End { Pause, Close, SongsEnd };
    for (End end : {End::Pause, End::Close, End::SongsEnd}) {
        // Shown as a number: 0 is Pause, 1 is Close, 2 is SongsEnd.
        SCOPED_TRACE(static_cast<int>(end));
        // GoogleTest has already called SetUp() before the body, so the first round runs it twice;
        // the base fixture's SetUp() has to bear being repeated.
        SetUp();
        NoticeRecorder window;
        // The reverb stays on: its tail must have faded before the output stops.
        const MciDeviceId id = OpenSong("song.mid", Smf::Song(end == End::SongsEnd ? 2 : 60));
        RenderMeter meter(Service().Engine());
        ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
        // Half a second must be rendered first, so that there is sound to fade and the peak check
        // below has something to find.
        ASSERT_TRUE(WaitForFrames(meter, SampleRate / 2));
        // The short song may have ended by now, and then the output may rightly be asleep.
        if (end != End::SongsEnd) {
            Linger(50);
            EXPECT_FALSE(Asleep()) << "never while a song plays";
        }
        if (end == End::Pause) {
            ASSERT_EQ(Service().Pause(id), MCIERR_NONE);
        } else if (end == End::Close) {
            ASSERT_EQ(Service().Close(id), MCIERR_NONE);
        }
        // Pausing, closing and reaching the end each bring one notice.
        ASSERT_TRUE(window.WaitForNotices(1));

        ASSERT_TRUE(WaitUntilAsleep());
        EXPECT_FALSE(Service().Engine().Started());
        const std::int64_t stoppedAt = meter.Frames();
        // Peak() looks at the frames from the given one on: 0 takes in the whole run, and the
        // check after it the last quarter second before the stop.
        EXPECT_GT(meter.Peak(0), 0.01f) << "the song was heard";
        // Below the smallest step of 16-bit samples: silence.
        EXPECT_LT(meter.Peak(stoppedAt - SampleRate / 4), 1.0f / 65536) << "stopped in silence";
        Linger(100);
        EXPECT_EQ(meter.Frames(), stoppedAt) << "nothing renders while asleep";
        // In the Close round the song is closed already.
        if (end != End::Close)
            Service().Close(id);
        EXPECT_TRUE(Asleep()) << "closing a paused song changes nothing";
    }
}

TEST_F(OutputSleep, APausedSongResumesWhereItStoppedAfterTheOutputSlept) {
    NoticeRecorder window;
    const MciDeviceId id = OpenSong("long.mid", Smf::Song(60, 3, true));
    TurnOffEffects();
    RenderMeter meter(Service().Engine());
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    // Two seconds in, the position is far enough from 0 to tell resuming from starting over.
    ASSERT_TRUE(WaitForFrames(meter, 2 * SampleRate));
    ASSERT_EQ(Service().Pause(id), MCIERR_NONE);
    const int pausedAt = Service().CurrentTick(id);
    ASSERT_TRUE(WaitUntilAsleep());
    // The position must stay put while the output sleeps, or the song would resume at the wrong
    // place.
    EXPECT_EQ(Service().CurrentTick(id), pausedAt);
    const std::int64_t stoppedAt = meter.Frames();

    // Held after its first blocks, so that the position can be read: playing, the output
    // is never stopped, so holding the audio thread is safe.
    meter.Grant(0);
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    EXPECT_FALSE(Asleep());
    EXPECT_TRUE(Service().Engine().Started());
    ASSERT_TRUE(meter.Advance(1024));
    const int resumedAt = Service().CurrentTick(id);
    // A song that started over would read close to 0 and fail here. The upper bound leaves 80
    // ticks for what the 1,024 frames let through may have played.
    EXPECT_GE(resumedAt, pausedAt);
    EXPECT_LE(resumedAt, pausedAt + 80) << "resumed where it stopped, not from the start";
    // The hold must be lifted before the waits below, since they need the audio thread to render
    // on.
    meter.Grant(RenderMeter::Unlimited);
    ASSERT_TRUE(WaitForFrames(meter, stoppedAt + SampleRate));
    EXPECT_GT(meter.Peak(stoppedAt), 0.01f) << "heard again";
    // The one load belongs to the first open; waking must not add another.
    EXPECT_EQ(Service().Engine().SoundFontLoads(), 1) << "the synthesiser was kept";
    // The pause gave the first notice and the song's end gives the second. Most of the song is
    // still to play, hence more time than the default 20,000 ms.
    ASSERT_TRUE(window.WaitForNotices(2, 60000));
    EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_ABORTED);
    EXPECT_EQ(window.Notices[1].Code, MCI_NOTIFY_SUCCESSFUL);
    Service().Close(id);
}

TEST_F(OutputSleep, TheNextSongWakesTheOutputAndTheSameDriverOpens) {
    NoticeRecorder window;
    MciDeviceId id = OpenSong("first.mid", Smf::Song(2));
    // Taken before the output sleeps, to compare with the driver that the second open brings back.
    const std::string driver = Service().Engine().AudioDriverName();
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(1));
    Service().Close(id);
    ASSERT_TRUE(WaitUntilAsleep());

    id = OpenSong("second.mid", Smf::Song(2));
    ASSERT_NE(id, 0u);
    EXPECT_FALSE(Asleep()) << "an open wakes the output, so a missing device is told at once";
    EXPECT_EQ(Service().Engine().AudioDriverName(), driver);
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(2));
    EXPECT_EQ(window.Notices[1].Code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(window.Notices[1].Id, id);
    Service().Close(id);
}

TEST_F(OutputSleep, AnOpenSongThatIsNotPlayedKeepsNothingAwake) {
    NoticeRecorder window;
    const MciDeviceId playing = OpenSong("long.mid", Smf::Song(400));
    ASSERT_EQ(Service().Play(playing, &window), MCIERR_NONE);
    const MciDeviceId waiting = OpenSong("other.mid", Smf::Song(2));
    Linger(200);
    EXPECT_FALSE(Asleep()) << "one song still plays";
    // The other song stays open but was never played, so it must not hold off the sleep.
    Service().Close(playing);
    ASSERT_TRUE(WaitUntilAsleep());
    Service().Close(waiting);
}

TEST_F(OutputSleep, TheFileOutputStopsWritingAndGoesOnInTheSameFile) {
    const std::string output = Dir.File("out.raw");
    WriteSettings("file", output, "");
    NoticeRecorder window;
    MciDeviceId id = OpenSong("song.mid", Smf::Song(1));
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(1));
    Service().Close(id);
    ASSERT_TRUE(WaitUntilAsleep());
    const std::size_t slept = ReadBytes(output).size();
    // Makes sure that more than 88,200 bytes were written, so the comparison after the pause
    // cannot pass on an empty file.
    ASSERT_GT(slept, 44100u * 2);
    Linger(150);
    EXPECT_EQ(ReadBytes(output).size(), slept) << "nothing is written while asleep";

    id = OpenSong("again.mid", Smf::Song(1));
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(2));
    EXPECT_EQ(window.Notices[1].Code, MCI_NOTIFY_SUCCESSFUL);
    Service().Close(id);
    Service().Shutdown(); // ends the recording
    // Measured from the size at sleep: a file begun anew for the second song would lose the first
    // one's bytes and fall short.
    EXPECT_GT(ReadBytes(output).size(), slept + 44100u * 2) << "the second song follows";
}

} // namespace

TEST_F(OutputSleep, AnOutputPreparedAheadServesTheFirstSongAndSleepsWhenNoneComes) {
    for (bool songAtOnce : {true, false}) {
        SCOPED_TRACE(songAtOnce);
        SetUp();
        Service().PrepareOutput();
        NoticeRecorder window;
        if (!songAtOnce) {
            // Made ready for a song that does not come: the output goes back to sleep.
            ASSERT_TRUE(WaitUntilAsleep());
            // The driver's name can still be asked for while the output sleeps.
            EXPECT_EQ(Service().Engine().AudioDriverName(), "alsa");
        }
        // A song meanwhile waits for what is being made, and finds it made once.
        const MciDeviceId id = OpenSong("song.mid", Smf::Song(2));
        ASSERT_NE(id, 0u);
        // Holds in both rounds: whether the song comes during the preparation or after the sleep,
        // the SoundFont is loaded once.
        EXPECT_EQ(Service().Engine().SoundFontLoads(), 1);
        ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
        ASSERT_TRUE(window.WaitForNotices(1));
        EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_SUCCESSFUL);
        Service().Close(id);
    }
}

TEST_F(OutputSleep, APreparationThatFailsIsToldAtTheFirstSong) {
    WriteSettings("alsa", "null", Dir.File("missing.sf2"));
    // Gives no result to check here; the failure comes out at the Open below.
    Service().PrepareOutput();
    MciDeviceId id = 0;
    EXPECT_EQ(Service().Open("sequencer", WriteSong("song.mid", Smf::Song(2)).c_str(), id),
              MCIERR_NO_SOUNDFONT);
    char text[MciErrorTextLength] = {};
    // The text must name the path from the settings, so the user can see which file was looked
    // for.
    Service().GetErrorText(MCIERR_NO_SOUNDFONT, text, sizeof text);
    EXPECT_NE(std::string(text).find("missing.sf2"), std::string::npos) << text;
}
