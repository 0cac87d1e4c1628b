// A pause is heard at once, yet not as a click: every voice fades out over a few
// milliseconds, with no step from one sample to the next larger than the song's own, and
// nothing after the fade; the song resumes from there. Rendered on real FluidSynth, sample by
// sample. (A stop fades in a sound server's stream: see the sound server's tests.)
#include "sample_recorder.h"
#include "service_fixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const auto FadeFrames = static_cast<std::int64_t>(SampleRate * FluidEngine::FadeSeconds);

float LargestStep(const std::vector<float>& s, std::int64_t from, std::int64_t to) {
    float step = 0;
    for (auto i = std::max<std::int64_t>(from, 1);
         i < std::min<std::int64_t>(to, static_cast<std::int64_t>(s.size())); ++i)
        step = std::max(
            step, std::fabs(s[static_cast<std::size_t>(i)] - s[static_cast<std::size_t>(i - 1)]));
    return step;
}

float Peak(const std::vector<float>& s, std::int64_t from, std::int64_t to) {
    float peak = 0;
    for (auto i = std::max<std::int64_t>(from, 0);
         i < std::min<std::int64_t>(to, static_cast<std::int64_t>(s.size())); ++i)
        peak = std::max(peak, std::fabs(s[static_cast<std::size_t>(i)]));
    return peak;
}

TEST_F(ServiceTest, APauseFadesOutWithNoStepLargerThanTheSongsOwnAndResumes) {
    struct Case {
        const char* Name;
        std::int64_t At; // frames into the song
    };
    // Mid-note (the notes start every half second), and at a piano note's very start.
    const Case cases[] = {
        {"mid-note", SampleRate * 13 / 10},
        {"at a note's start", SampleRate * 3 / 2 + 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Service().Shutdown();
        NoticeRecorder window;
        const MciDeviceId id = OpenSong("long.mid", Smf::Song(60, 3, true));
        TurnOffEffects();
        SampleRecorder recorder(Service().Engine());
        const std::int64_t start = recorder.Hold();
        ASSERT_GE(start, 0);
        ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
        ASSERT_TRUE(recorder.Advance(c.At));
        // The audio thread stands between two blocks: the command reaches the next one whole.
        const std::int64_t at = recorder.Hold() - start;
        ASSERT_EQ(Service().Pause(id), MCIERR_NONE);
        ASSERT_TRUE(recorder.Advance(SampleRate / 2));
        for (int channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(channel);
            const std::vector<float> s = recorder.Samples(channel, start, at + SampleRate / 2);
            const float own = LargestStep(s, at - SampleRate, at);
            ASSERT_GT(Peak(s, at - FadeFrames, at), 0.01f) << "the organ sounds at the command";
            EXPECT_LE(LargestStep(s, at - 1, at + FadeFrames + 1), own);
            EXPECT_GT(Peak(s, at, at + FadeFrames / 4), 0.2f * Peak(s, at - FadeFrames, at))
                << "heard fading, not cut";
            EXPECT_LT(Peak(s, at + FadeFrames * 3 / 4, at + FadeFrames),
                      0.5f * Peak(s, at - FadeFrames, at))
                << "nearly gone by the fade's end";
            EXPECT_EQ(Peak(s, at + FadeFrames, at + SampleRate / 2), 0.0f) << "then nothing";
        }
        EXPECT_EQ(Service().Play(id, &window), MCIERR_NONE) << "and the pause resumes";
        ASSERT_TRUE(recorder.Advance(SampleRate));
        const std::vector<float> s = recorder.Samples(0, start + at + SampleRate / 2, SampleRate);
        EXPECT_GT(Peak(s, 0, SampleRate), 0.01f) << "the next notes come";
        Service().Close(id);
    }
}

} // namespace
