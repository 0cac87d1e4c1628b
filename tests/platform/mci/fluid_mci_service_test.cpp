// Playing, pausing, closing and resetting on real FluidSynth.
#include "service_fixture.h"

#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

using Smf::Track;

// How long a pause or a stop is heard fading out.
const auto FadeFrames = static_cast<std::int64_t>(SampleRate * FluidEngine::FadeSeconds);

// A song that ends on a note still held: the player's own end state never comes for it.
std::string HeldNoteSong() {
    Track track;
    track.NoteOn(0, 0, 60).NoteOn(0, 0, 67).End(960);
    return Smf::File({track});
}

// Every case has to give the same result: one MCI_NOTIFY_SUCCESSFUL carrying the id from OpenSong,
// received on the UI thread. A song with nothing to play must still report its end, or a caller
// waiting for the notice would wait for ever.
TEST_F(ServiceTest, ASongPlaysToItsEndWithOneSuccessfulNotice) {
    struct Case {
        const char* Name;
        std::string Bytes;
    };
    // Besides ordinary songs, the table holds the shapes that make the end hard to find: notes
    // never released, a track with only its end event, and a track chunk of length 0 with not even
    // that. chunks.mid puts an unknown chunk before the track and another after it, while its
    // header still counts one track.
    const Case cases[] = {
        {"song.mid", Smf::Song(4)},
        {"held.mid", HeldNoteSong()},
        {"song.rmi", Smf::Rmid(Smf::Song(3))},
        {"format0.mid", Smf::File({Track().NoteOn(0, 0, 60).NoteOff(240, 0, 60).End()}, 96, 0)},
        {"empty.mid", Smf::File({Track().End()})},
        {"chunks.mid", Smf::Header(1, 1, 480) + "XFIH" + Smf::Big(6, 4) + "------" +
                           Track().NoteOn(0, 0, 60).NoteOff(480, 0, 60).End().Chunk() + "XFKM" +
                           Smf::Big(0, 4)},
        {"no-events.mid", Smf::Header(1, 1, 480) + "MTrk" + Smf::Big(0, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        NoticeRecorder window;
        const MciDeviceId id = OpenSong(c.Name, c.Bytes);
        ASSERT_NE(id, 0u);
        ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
        ASSERT_TRUE(window.WaitForNotices(1));
        // Waiting for one notice would also pass if a second followed, so the count is checked
        // again after a further wait.
        window.Linger();
        ASSERT_EQ(window.Notices.size(), 1u);
        EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_SUCCESSFUL);
        EXPECT_EQ(window.Notices[0].Id, id);
        EXPECT_TRUE(window.Notices[0].OnUiThread);
        EXPECT_EQ(Service().Close(id), MCIERR_NONE);
        window.Linger(50);
        EXPECT_EQ(window.Notices.size(), 1u) << "a close after the end sends nothing more";
    }
}

TEST_F(ServiceTest, ASongThePlayerCannotReadEndsWithAFailureNotice) {
    // Never passes the file check; the player reads the chunk's name as a length and gives up.
    const std::string unreadable = Smf::Header(1, 1, 480) + "XFIH" + Smf::Big(2, 4) + "--" +
                                   Track().NoteOn(0, 0, 60).End(480).Chunk();
    struct Case {
        const char* Name;
        std::string Bytes;
        unsigned Expected;
    };
    // The readable song takes the same unchecked way in, which ties the failure to the bytes and
    // not to OpenUnchecked.
    const Case cases[] = {
        {"unreadable", unreadable, MCI_NOTIFY_FAILURE},
        {"readable", Smf::Song(1), MCI_NOTIFY_SUCCESSFUL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        NoticeRecorder window;
        MciDeviceId id = 0;
        ASSERT_EQ(Service().OpenUnchecked(c.Bytes, id), MCIERR_NONE);
        // Play answers MCIERR_NONE even for the unreadable song: that the player gave up is learnt
        // only from the notice.
        ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
        ASSERT_TRUE(window.WaitForNotices(1));
        window.Linger();
        ASSERT_EQ(window.Notices.size(), 1u);
        EXPECT_EQ(window.Notices[0].Code, c.Expected);
        Service().Close(id);
    }
}

TEST_F(ServiceTest, PauseSilencesAndKeepsThePositionAndPlayResumesThere) {
    NoticeRecorder window;
    const MciDeviceId id = OpenSong("long.mid", Smf::Song(60, 3, true));
    // Effects such as reverb ring on after the voices have stopped, and the check for a peak of
    // exactly 0 after the pause would then fail.
    TurnOffEffects();
    // The meter counts rendered frames, so the positions below are places in the sound and do not
    // depend on how fast the machine runs.
    RenderMeter meter(Service().Engine(), 0);
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(meter.Advance(2 * SampleRate));
    const std::int64_t playing = meter.Frames();
    EXPECT_GT(meter.Peak(playing - SampleRate), 0.01f) << "the song is heard";

    ASSERT_EQ(Service().Pause(id), MCIERR_NONE);
    const int pausedAt = Service().CurrentTick(id);
    // Two seconds come to about 1920 ticks; the lower bound of 1500 leaves room for the player to
    // lag behind the frames counted.
    EXPECT_GT(pausedAt, 1500); // two seconds at 960 ticks a second
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_ABORTED);

    ASSERT_TRUE(meter.Advance(3 * SampleRate));
    EXPECT_EQ(Service().CurrentTick(id), pausedAt) << "a paused song stands still";
    // Every voice stops at once, the sustained organ too: after its fade, nothing.
    EXPECT_EQ(meter.Peak(playing + FadeFrames), 0.0f);

    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(meter.Advance(1024));
    const int resumedAt = Service().CurrentTick(id);
    EXPECT_GE(resumedAt, pausedAt);
    // 1024 frames at 44100 a second are about 23 ms, or some 22 ticks at 960 a second, so 40
    // allows for block rounding but not for a jump ahead.
    EXPECT_LE(resumedAt, pausedAt + 40) << "resumed where it stopped, not from the start";
    ASSERT_TRUE(meter.Advance(SampleRate));
    EXPECT_GT(meter.Peak(meter.Frames() - SampleRate / 2), 0.01f) << "heard again";

    // From here the song may run to its end without further calls to Advance.
    meter.Grant(RenderMeter::Unlimited);
    ASSERT_TRUE(window.WaitForNotices(2, 60000));
    EXPECT_EQ(window.Notices[1].Code, MCI_NOTIFY_SUCCESSFUL);
    window.Linger();
    // Two plays, two notices: the pause ended the first play with an abort, and the second play
    // ran to the end. Resuming does not revive the first one's notice.
    EXPECT_EQ(window.Notices.size(), 2u);
}

TEST_F(ServiceTest, CloseSilencesAbortsAndForgetsTheDevice) {
    NoticeRecorder window;
    const MciDeviceId id = OpenSong("long.mid", Smf::Song(60, 3, true));
    TurnOffEffects();
    RenderMeter meter(Service().Engine(), 0);
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(meter.Advance(SampleRate));
    EXPECT_GT(meter.Peak(0), 0.01f);
    const std::int64_t closedAt = meter.Frames();
    ASSERT_EQ(Service().Close(id), MCIERR_NONE);
    ASSERT_TRUE(meter.Advance(3 * SampleRate));
    EXPECT_EQ(meter.Peak(closedAt), 0.0f);
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_ABORTED);
    // A closed id is refused by all three calls, and the refused Play must not send a notice
    // either: the count below stays at the one from the close.
    EXPECT_EQ(Service().Play(id, &window), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(Service().Pause(id), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(Service().Close(id), MCIERR_INVALID_DEVICE_ID);
    window.Linger();
    EXPECT_EQ(window.Notices.size(), 1u);
}

TEST_F(ServiceTest, OutputResetSilencesHeldAndSustainedNotes) {
    // An organ (which never fades by itself) held by the sustain pedal for a minute.
    Track track;
    // Controller 64 is the sustain pedal. The keys are let go 10 ticks in, so what sounds after
    // that is held by the pedal alone.
    track.Program(0, 0, 16).Control(0, 0, 64, 127).NoteOn(0, 0, 60).NoteOn(0, 0, 64);
    track.NoteOff(10, 0, 60).NoteOff(0, 0, 64).End(480 * 120);
    // The run without a reset is the control: it shows that the pedal really holds the notes,
    // without which silence after a reset would prove nothing.
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "with a reset" : "without a reset");
        NoticeRecorder window;
        const MciDeviceId id = OpenSong("held.mid", Smf::File({track}));
        TurnOffEffects();
        RenderMeter meter(Service().Engine(), 0);
        ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
        ASSERT_TRUE(meter.Advance(SampleRate));
        EXPECT_GT(meter.Peak(SampleRate / 2), 0.01f);
        if (reset) {
            MidiOutHandle output = 0;
            // The output handle is opened separately from the song's device id, yet its reset has
            // to reach the notes the song is sounding.
            ASSERT_EQ(Service().OpenMidiOutput(output), MCIERR_NONE);
            EXPECT_EQ(Service().ResetMidiOutput(output), MCIERR_NONE);
            EXPECT_EQ(Service().CloseMidiOutput(output), MCIERR_NONE);
            EXPECT_EQ(Service().ResetMidiOutput(output), MCIERR_INVALID_DEVICE_ID);
        }
        // A note let go fades through its release, a fraction of a second for this organ.
        ASSERT_TRUE(meter.Advance(2 * SampleRate));
        // Only the last of the two seconds is measured, which leaves the first for the release to
        // die away.
        const float tail = meter.Peak(meter.Frames() - SampleRate);
        if (reset) {
            EXPECT_LT(tail, 1e-4f);
        } else {
            EXPECT_GT(tail, 0.01f);
        }
        EXPECT_TRUE(window.Notices.empty()) << "a reset does not end the song";
        Service().Close(id);
    }
}

TEST_F(ServiceTest, LaterSongsDoNotLoadTheSoundFontAgain) {
    NoticeRecorder window;
    MciDeviceId previous = 0;
    for (int song = 0; song < 3; ++song) {
        const MciDeviceId id = OpenSong("song" + std::to_string(song) + ".mid", Smf::Song(2));
        EXPECT_NE(id, 0u);
        EXPECT_NE(id, previous) << "ids are not handed out twice";
        previous = id;
        ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
        // One window serves all three songs, so its notices add up: the third song waits for 3.
        ASSERT_TRUE(window.WaitForNotices(static_cast<std::size_t>(song) + 1));
        Service().Close(id);
    }
    EXPECT_EQ(Service().Engine().SoundFontLoads(), 1);
    EXPECT_EQ(Service().Engine().AudioDriverName(), "alsa");
}

TEST_F(ServiceTest, ANewPlaySupersedesThePendingOne) {
    NoticeRecorder first;
    NoticeRecorder second;
    const MciDeviceId id = OpenSong("long.mid", Smf::Song(60));
    // The meter is never advanced here, so the song does not reach its end and the notices come
    // from the second Play and the Close.
    RenderMeter meter(Service().Engine(), 0);
    ASSERT_EQ(Service().Play(id, &first), MCIERR_NONE);
    ASSERT_EQ(Service().Play(id, &second), MCIERR_NONE);
    ASSERT_TRUE(first.WaitForNotices(1));
    EXPECT_EQ(first.Notices[0].Code, MCI_NOTIFY_SUPERSEDED);
    ASSERT_EQ(Service().Close(id), MCIERR_NONE);
    ASSERT_TRUE(second.WaitForNotices(1));
    EXPECT_EQ(second.Notices[0].Code, MCI_NOTIFY_ABORTED);
    second.Linger();
    EXPECT_EQ(first.Notices.size(), 1u);
    EXPECT_EQ(second.Notices.size(), 1u);
}

TEST_F(ServiceTest, ANoticeForAWindowThatIsGoneGoesNowhere) {
    auto doomed = std::make_unique<NoticeRecorder>();
    NoticeRecorder survivor;
    const MciDeviceId gone = OpenSong("a.mid", Smf::Song(2));
    const MciDeviceId kept = OpenSong("b.mid", Smf::Song(2));
    ASSERT_EQ(Service().Play(gone, doomed.get()), MCIERR_NONE);
    // The window goes while its play is still pending, so the service must not reach it through a
    // stale pointer when that play ends.
    doomed.reset();
    ASSERT_EQ(Service().Play(kept, &survivor), MCIERR_NONE);
    ASSERT_TRUE(survivor.WaitForNotices(1));
    survivor.Linger();
    ASSERT_EQ(survivor.Notices.size(), 1u);
    EXPECT_EQ(survivor.Notices[0].Id, kept);
    Service().Close(gone);
    Service().Close(kept);
}

// A window that ends a nested loop, as a modal box would run, when its notice comes.
class LoopQuitter : public NoticeRecorder {
public:
    QEventLoop Loop;

protected:
    bool event(QEvent* event) override {
        // The base class records the notice first, so it is already in Notices when the loop ends
        // and exec returns.
        const bool handled = NoticeRecorder::event(event);
        if (event->type() == MciNotifyEvent::Type())
            Loop.quit();
        return handled;
    }
};

TEST_F(ServiceTest, TheNoticeArrivesInsideANestedEventLoop) {
    LoopQuitter window;
    const MciDeviceId id = OpenSong("song.mid", Smf::Song(3));
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    // If no notice comes, the timer ends the loop after 20 seconds and the size check fails
    // instead of the test hanging. With the loop as its context, the timer cannot fire once the
    // window is destroyed.
    QTimer::singleShot(20000, &window.Loop, [&] { window.Loop.quit(); });
    // Quitting acts only on a running loop, so the notice has to be delivered from inside exec and
    // not during Play.
    window.Loop.exec();
    ASSERT_EQ(window.Notices.size(), 1u);
    EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_TRUE(window.Notices[0].OnUiThread);
    Service().Close(id);
}

} // namespace
