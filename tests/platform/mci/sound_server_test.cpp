// The service through a real sound server of the test's own (PulseAudio with a null sink),
// as on a user's desktop: the default driver order reaches it, what its monitor hears is the
// song, the output lets go of its stream when asleep, and a server that goes away, comes back
// or hangs is met as a user would want.
#include "service_fixture.h"
#include "sound_server.h"
#include "wait_until.h"

#include "res/mci_texts.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numeric>
#include <string>
#include <vector>

namespace {

double ProcessCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

float PeakOf(const std::vector<float>& samples, std::size_t from = 0) {
    float peak = 0.0f;
    for (std::size_t i = from; i < samples.size(); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

float PeakOf(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    float peak = 0.0f;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

float LargestStep(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    float step = 0.0f;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < std::min(to, samples.size()); ++i)
        step = std::max(step, std::fabs(samples[i] - samples[i - 1]));
    return step;
}

// The last audible frame before the first tenth of a second of silence from `from` on;
// samples.size() when there is none.
std::size_t EndOfSound(const std::vector<float>& samples, std::size_t from) {
    std::size_t last = samples.size();
    for (std::size_t i = from; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) > 1e-3f)
            last = i;
        else if (last != samples.size() && i - last > static_cast<std::size_t>(SampleRate / 10))
            return last;
    }
    return samples.size();
}

// The frames from from to to less the runs of silence in them: where a busy machine left the
// server without sound for a while (an underrun), it played silence, which is no time of the
// song's.
[[maybe_unused]] std::size_t SoundingFrames(const std::vector<float>& samples, std::size_t from,
                                            std::size_t to) {
    constexpr std::size_t gap = 64;
    std::size_t frames = 0, zeros = 0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i) {
        zeros = samples[i] == 0.0f ? zeros + 1 : 0;
        ++frames;
        if (zeros == gap)
            frames -= gap;
        else if (zeros > gap)
            --frames;
    }
    return frames;
}

std::size_t FirstSound(const std::vector<float>& samples) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) > 1e-3f)
            return i;
    }
    return samples.size();
}

// The song rendered offline by FluidSynth itself, flat out, with the same SoundFont: the left
// channel, the song and a second of its tail.
std::vector<float> RenderOffline(const std::string& smf) {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = new_fluid_synth(settings);
    for (const char* path : FluidEngine::DefaultSoundFonts) {
        if (fluid_synth_sfload(synth, path, 1) != FLUID_FAILED)
            break;
    }
    fluid_synth_chorus_on(synth, -1, 0);
    fluid_player_t* player = new_fluid_player(synth);
    fluid_player_add_mem(player, smf.data(), smf.size());
    fluid_player_play(player);
    std::vector<float> left, block(64), right(64);
    int tail = 0;
    while (tail < SampleRate) {
        fluid_synth_write_float(synth, 64, block.data(), 0, 1, right.data(), 0, 1);
        left.insert(left.end(), block.begin(), block.end());
        if (fluid_player_get_status(player) == FLUID_PLAYER_DONE)
            tail += 64;
    }
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return left;
}

// The correlation of a and b over their common frames, b shifted by lag.
double Correlation(const std::vector<float>& a, const std::vector<float>& b, long lag,
                   std::size_t from, std::size_t count) {
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        const long j = static_cast<long>(i) + lag;
        if (i >= a.size() || j < 0 || static_cast<std::size_t>(j) >= b.size())
            break;
        ab += a[i] * b[static_cast<std::size_t>(j)];
        aa += a[i] * a[i];
        bb += b[static_cast<std::size_t>(j)] * b[static_cast<std::size_t>(j)];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

class ThroughSoundServer : public ServiceTest,
                           public ::testing::WithParamInterface<SoundServer::Kind> {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // No driver named: the order a desktop's player takes, the sound server first.
        WriteSettings("", "", "");
        ASSERT_TRUE(Server.Start()) << Server.Error();
    }
    void TearDown() override {
        Server.Thaw();
        Service().Shutdown();
    }

    // Records the monitor until it has heard frames of sound after the start.
    bool HearSound(std::int64_t frames, int timeoutMs = 10000) {
        return WaitUntil(
            [&] {
                return Server.RecordedFrames() > frames &&
                       Service().Engine().QuietFrames() < SampleRate / 10;
            },
            timeoutMs);
    }

    SoundServer Server{GetParam()};
};

TEST_P(ThroughSoundServer, TheDefaultOrderPlaysThroughItAndTheMonitorHearsTheSong) {
    const std::string smf = Smf::Song(8, 3);
    NoticeRecorder window;
    ASSERT_TRUE(Server.StartRecording()) << Server.Error();
    const MciDeviceId id = OpenSong("song.mid", smf);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Service().Engine().AudioDriverName(), "pulseaudio");
    EXPECT_EQ(Server.SinkInputs(), 1) << "one stream of ours";
    fluid_synth_chorus_on(Service().Engine().Synthesizer(), -1, 0);
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(1, 30000));
    EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_SUCCESSFUL);
    Linger(1500); // the tail reaches the monitor
    const std::vector<float> heard = Server.StopRecording();
    const std::vector<float> offline = RenderOffline(smf);
    ASSERT_GT(PeakOf(heard), 0.01f) << "the song reached the server";
#if defined(__SANITIZE_THREAD__)
    // Under ThreadSanitizer the player renders several times slower than in the other builds,
    // and a machine busy with the whole suite leaves the server gaps in most of the song: what
    // is heard is compared there, in the plain and the address-sanitizer builds.
    Service().Close(id);
    return;
#endif

    // Aligned on the first sound, then a tenth of a second at a time to the frame by the best
    // correlation near it: a busy machine may leave the server a gap (an underrun), which
    // shifts the rest and breaks the piece it falls in; pieces this short leave most of them
    // whole (gaps of 256-1,500 frames came every second or so at 14 busy loops on 15 cores).
    const std::size_t heardStart = FirstSound(heard);
    const std::size_t offlineStart = FirstSound(offline);
    ASSERT_LT(heardStart, heard.size());
    const std::size_t count = std::min(heard.size() - heardStart, offline.size() - offlineStart);
    ASSERT_GT(count, static_cast<std::size_t>(3 * SampleRate)) << "the whole song was heard";
    long lag = static_cast<long>(heardStart) - static_cast<long>(offlineStart);
    const std::size_t piece = SampleRate / 10;
    std::vector<double> pieces;
    for (std::size_t from = offlineStart; from + piece <= offlineStart + count; from += piece) {
        double energy = 0;
        for (std::size_t i = from; i < from + piece; ++i)
            energy += offline[i] * offline[i];
        if (energy < 1e-6)
            continue; // the silence after the tail says nothing
        double best = -1;
        long bestLag = lag;
        for (long shift = lag - 512; shift <= lag + 2048; ++shift) {
            const double c = Correlation(offline, heard, shift, from, piece);
            if (c > best) {
                best = c;
                bestLag = shift;
            }
        }
        lag = bestLag;
        pieces.push_back(best);
    }
    ASSERT_GE(pieces.size(), 30u);
    // The median piece: one that a busy machine broke (an underrun) does not decide.
    std::sort(pieces.begin(), pieces.end());
    const double best = pieces[pieces.size() / 2];
    EXPECT_GE(best, 0.95) << "heard as rendered offline";
    Service().Close(id);
}

TEST_P(ThroughSoundServer, TheSleepingOutputLetsGoOfItsStreamAndTheNextPlayTakesItBack) {
    Service().SetSleepDelay(300);
    NoticeRecorder window;
    MciDeviceId id = OpenSong("short.mid", Smf::Song(2));
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(1));
    Service().Close(id);
    ASSERT_TRUE(WaitUntil([] { return Service().OutputAsleep(); }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return Server.SinkInputs() == 0; }, 3000))
        << "the stream is gone from the server";
    // PulseAudio's sink suspends after a second; PipeWire's session manager takes five.
    EXPECT_TRUE(WaitUntil([&] { return Server.SinkState() == "SUSPENDED"; }, 15000))
        << "and the sink could suspend";

    ASSERT_TRUE(Server.StartRecording()) << Server.Error();
    id = OpenSong("again.mid", Smf::Song(4));
    EXPECT_EQ(Server.SinkInputs(), 1) << "back for the next song";
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(2));
    EXPECT_EQ(window.Notices[1].Code, MCI_NOTIFY_SUCCESSFUL);
    Linger(300);
    EXPECT_GT(PeakOf(Server.StopRecording()), 0.01f) << "and heard";
    Service().Close(id);
}

TEST_P(ThroughSoundServer, AServerKilledMidSongStopsItWithAFailureAndOneStartedAgainPlays) {
    NoticeRecorder window;
    const MciDeviceId id = OpenSong("long.mid", Smf::Song(200, 3));
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(Server.StartRecording()) << Server.Error();
    ASSERT_TRUE(HearSound(SampleRate / 2));
    Server.StopRecording();

    Server.Kill();
    QElapsedTimer told;
    told.start();
    ASSERT_TRUE(window.WaitForNotices(1, 5000)) << "the song's notice";
    EXPECT_LT(told.elapsed(), 2000) << "told within two seconds";
    EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_FAILURE);
    EXPECT_EQ(Service().PlayError(id), MCIERR_OUTPUT_LOST);
    char text[MciErrorTextLength] = {};
    EXPECT_TRUE(Service().GetErrorText(Service().PlayError(id), text, sizeof text));
    EXPECT_STREQ(text, MciTexts::OutputLost);
    EXPECT_FALSE(Service().Engine().Started()) << "the output was let go";

    // Nothing left spinning: a second of waiting costs next to no CPU.
    const double before = ProcessCpuSeconds();
    QEventLoop idle;
    QTimer::singleShot(1000, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_LT(ProcessCpuSeconds() - before, 0.2) << "no busy loop once the server is gone";
    EXPECT_EQ(window.Notices.size(), 1u) << "one notice per play";

    // The server back (as after a suspend): the next play plays, in the same process.
    ASSERT_TRUE(Server.Start()) << Server.Error();
    ASSERT_TRUE(Server.StartRecording()) << Server.Error();
    const MciDeviceId next = OpenSong("next.mid", Smf::Song(4));
    ASSERT_NE(next, 0u);
    EXPECT_EQ(Service().Engine().AudioDriverName(), "pulseaudio");
    ASSERT_EQ(Service().Play(next, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(2, 20000));
    EXPECT_EQ(window.Notices[1].Code, MCI_NOTIFY_SUCCESSFUL);
    Linger(300);
    EXPECT_GT(PeakOf(Server.StopRecording()), 0.01f) << "heard through the new server";
    Service().Close(next);
    Service().Close(id);
}

TEST_P(ThroughSoundServer, APlayWithTheServerGoneSaysThereIsNoOutput) {
    // Only the sound server is tried: a machine with a sound card would take ALSA next.
    WriteSettings("pulseaudio", "", "");
    Service().Shutdown();
    Server.Kill();
    MciDeviceId id = 0;
    EXPECT_EQ(Service().Open("sequencer", WriteSong("song.mid", Smf::Song(4)).c_str(), id),
              MCIERR_NO_AUDIO_OUTPUT);
    ASSERT_TRUE(Server.Start()) << Server.Error();
    EXPECT_EQ(Service().Open("sequencer", WriteSong("song.mid", Smf::Song(4)).c_str(), id),
              MCIERR_NONE)
        << "the server back, the next open finds it";
    Service().Close(id);
}

TEST_P(ThroughSoundServer, AServerThatHangsHoldsNoCallAndThePlayGoesOnAfterIt) {
    NoticeRecorder window;
    const MciDeviceId id = OpenSong("song.mid", Smf::Song(24, 3));
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(Server.StartRecording()) << Server.Error();
    ASSERT_TRUE(HearSound(SampleRate / 4));

    Server.Freeze();
    QElapsedTimer frozen;
    frozen.start();
    // Every call the media controls and the buttons make answers while the server hangs.
    while (frozen.elapsed() < 3000) {
        QElapsedTimer call;
        call.start();
        MciSongTimes times;
        EXPECT_EQ(Service().GetTimes(id, times), MCIERR_NONE);
        EXPECT_EQ(Service().Pause(id), MCIERR_NONE);
        EXPECT_EQ(Service().Play(id, &window), MCIERR_NONE);
        EXPECT_LT(call.elapsed(), 1000) << "at " << frozen.elapsed() << " ms";
        Linger(200);
    }
    Server.Thaw();
    const std::size_t pauses = window.Notices.size();
    ASSERT_TRUE(window.WaitForNotices(pauses + 1, 40000)) << "the song goes on to its end";
    EXPECT_EQ(window.Notices.back().Code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_GT(PeakOf(Server.StopRecording()), 0.01f);
    Service().Close(id);
}

// How a pause or a stop ended at the monitor: empty when it stopped in time and, with shape,
// faded out with no step larger than the song's own; else what went wrong.
std::string HowItEnded(const std::vector<float>& heard, std::size_t at, bool shape) {
    const auto quarter = static_cast<std::size_t>(SampleRate / 4);
    const auto fade = static_cast<std::size_t>(SampleRate * FluidEngine::FadeSeconds);
    // From where the command was given, as far as the recorder had come by then.
    const std::size_t end = EndOfSound(heard, at - quarter);
    if (end >= heard.size())
        return "the sound never stops";
    if (end >= at + quarter)
        return "the sound stops late, at " + std::to_string(end - at) + " frames";
    const float before = PeakOf(heard, end - fade - 441, end - fade);
    if (before < 0.01f)
        return "the organ was not heard up to the command";
    if (!shape)
        return {};
#if defined(__SANITIZE_THREAD__)
    // Under ThreadSanitizer the player runs several times slower: between the estimate of
    // what the server has taken and the rewrite reaching it, the server takes more than the
    // fade's margin. The fade is checked in the other builds.
    return {};
#endif
    const float step = LargestStep(heard, end - 441, end + 441);
    const float own = LargestStep(heard, end - quarter, end - 441);
    if (step > own)
        return "a step of " + std::to_string(step) + " against the song's " + std::to_string(own);
    const float last = PeakOf(heard, end - 20, end + 1);
    if (last >= before / 4)
        return "cut, not faded: " + std::to_string(last) + " at the end against " +
               std::to_string(before) + " before";
    return {};
}

TEST(StreamFade, TheFadeEndsBeforeTheSilenceAStopLeftInTheStreamAndNeverReachesWhatWasTaken) {
    // Frames at 44.1 kHz: the stream holds 100 ms at most, the safety is 25 ms, the fade 5 ms.
    struct Case {
        const char* Name;
        std::int64_t Unread, Written, Cut, Expected, ExpectedFade;
    };
    const std::int64_t safety = 1102, fade = 220;
    const Case cases[] = {
        // A pause (nothing cut): from the safety on.
        {"a pause", 4000, 50000, 0, 4000 - safety, fade},
        {"a pause, less written since the stream began", 4000, 1000, 0, 1000, fade},
        {"a pause, all of it within the safety", 1000, 50000, 0, 1000 - safety, 0},
        // A stop whose silence came after the safety: as a pause.
        {"a stop, a little silence written after it", 4000, 50000, 1102, 4000 - safety, fade},
        // The server's buffer low and a request of silence written before the stream was held
        // still: from the safety on, the fade would begin in the silence, after the cut.
        {"a stop, the silence reaching into the safety", 2200, 50000, 1500, 1500 + fade, fade},
        // The server has taken all but 100 frames of the sound: a fade of 220 from there would
        // be cut halfway down by the silence. The fade is those 100 frames.
        {"a stop, only the fade's end left before the taken", 1600, 50000, 1500, 1600, 100},
        {"a stop, the sound's end taken already", 1400, 50000, 1500, 1400, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const PulseOutput::FadeSpan span =
            PulseOutput::FramesToFade(c.Unread, safety, c.Written, c.Cut, fade);
        EXPECT_EQ(span.Back, c.Expected);
        EXPECT_EQ(span.Fade, c.ExpectedFade);
        EXPECT_LE(span.Back, c.Unread) << "nothing the server has taken";
        EXPECT_LE(span.Fade, std::max<std::int64_t>(span.Back, 0));
        if (c.Cut > 0 && c.Unread >= c.Cut + fade) {
            EXPECT_GE(span.Back, c.Cut + fade) << "the fade before the silence";
        }
        if (c.Cut > 0 && span.Fade > 0) {
            EXPECT_GE(span.Back - span.Fade, c.Cut) << "the fade ends where the sound was cut";
        }
    }
}

TEST_P(ThroughSoundServer, APauseAndAStopFadeOutAtTheMonitorWithNoStepLargerThanTheSongsOwn) {
    // PipeWire's PulseAudio service takes a stream's sound a graph cycle at a time, and on a
    // machine busy beyond its cores it has taken the part rewritten as the fade before the
    // rewrite reaches it (measured: cut in every try at 14 busy loops on 15 cores, faded on an
    // idle machine). There the pause and the stop are held to stopping in time; the fade's
    // shape is held on PulseAudio, which keeps it under the same load.
    const bool shape = GetParam() == SoundServer::Kind::PulseAudio;
    NoticeRecorder window;
    ASSERT_TRUE(Server.StartRecording()) << Server.Error();
    // A held organ under the notes: the song itself never falls silent.
    const MciDeviceId id = OpenSong("organ.mid", Smf::Song(40, 3, true));
    TurnOffEffects();
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(HearSound(SampleRate / 2));
    Linger(1300);
    const auto pausedAt = static_cast<std::size_t>(Server.RecordedFrames());
    ASSERT_EQ(Service().Pause(id), MCIERR_NONE);
    MciSongTimes paused;
    ASSERT_EQ(Service().GetTimes(id, paused), MCIERR_NONE);
    Linger(600);
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    // The stop lands in the middle of a note (about 3.15 s into the song's sound): the song's
    // notes end and begin at 2.96 and 3.00 s, and a note's own start or end in the last
    // milliseconds of sound would read as a step of the fade's.
    Linger(1500);
    const auto stoppedAt = static_cast<std::size_t>(Server.RecordedFrames());
    ASSERT_EQ(Service().Close(id), MCIERR_NONE);
    Linger(600);
    const std::vector<float> heard = Server.StopRecording();
    EXPECT_EQ(HowItEnded(heard, pausedAt, shape), "") << "the pause";
#if !defined(__SANITIZE_THREAD__)
    // What the stream held and never played is not counted as played: the place shown is
    // where the sound stopped (the fade's start), to the server's timing reports and a block:
    // PipeWire's put it up to 10 ms early, PulseAudio's 3-6 ms late, a busy machine's server
    // more; counted played, the stream's 50-110 ms would be.
    // (Under ThreadSanitizer the server's gaps in the sound are too many to tell from the song's
    // own silences.)
    const std::size_t end = EndOfSound(heard, pausedAt - SampleRate / 4);
    ASSERT_LT(end, heard.size());
    EXPECT_NEAR(static_cast<double>(paused.Position) / 1e6,
                static_cast<double>(SoundingFrames(heard, FirstSound(heard), end)) / SampleRate -
                    FluidEngine::FadeSeconds,
                0.030);
#endif
    EXPECT_EQ(HowItEnded(heard, stoppedAt, shape), "") << "the stop";
}

INSTANTIATE_TEST_SUITE_P(Servers, ThroughSoundServer,
                         ::testing::Values(SoundServer::Kind::PulseAudio,
                                           SoundServer::Kind::PipeWire),
                         [](const ::testing::TestParamInfo<SoundServer::Kind>& kind) {
                             return kind.param == SoundServer::Kind::PulseAudio
                                        ? std::string("PulseAudio")
                                        : std::string("PipeWire");
                         });

} // namespace
