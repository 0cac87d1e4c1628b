// The "file" driver: the song is written to the file the settings name, at real-time pace.
#include "hostile_paths.h"
#include "service_fixture.h"
#include "sf2_builder.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

std::uint32_t Little32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

bool HasSound(const std::string& samples) {
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        if (samples[i] != 0 || samples[i + 1] != 0)
            return true;
    }
    return false;
}

TEST_F(ServiceTest, TheFileDriverWritesTheSongToTheNamedFile) {
    for (const char* name : {"out.wav", "out.raw"}) {
        SCOPED_TRACE(name);
        const std::string output = Dir.File(name);
        WriteSettings("file", output, "");
        NoticeRecorder window;
        const MciDeviceId id = OpenSong("song.mid", Smf::Song(1));
        ASSERT_EQ(Service().Engine().AudioDriverName(), "file");
        ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
        ASSERT_TRUE(window.WaitForNotices(1));
        EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_SUCCESSFUL);
        Service().Close(id);
        Service().Shutdown(); // ends the recording
        const std::string bytes = ReadBytes(output);
        // Half a second of song, 4 bytes a frame at 44100 frames a second.
        ASSERT_GT(bytes.size(), 44u + 44100u * 2);
        if (std::string(name) == "out.wav") {
            EXPECT_EQ(bytes.substr(0, 4), "RIFF");
            EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
            EXPECT_EQ(Little32(bytes, 4), bytes.size() - 8);
            EXPECT_EQ(bytes.substr(36, 4), "data");
            EXPECT_EQ(Little32(bytes, 40), bytes.size() - 44);
            EXPECT_TRUE(HasSound(bytes.substr(44)));
        } else {
            EXPECT_EQ(bytes.size() % 4, 0u);
            EXPECT_TRUE(HasSound(bytes));
        }
    }
}

TEST_F(ServiceTest, AFileThatCannotBeMadeIsNoAudioOutput) {
    WriteSettings("file", Dir.File("no/such/folder/out.wav"), "");
    MciDeviceId id = 0;
    EXPECT_EQ(Service().Open("sequencer", WriteSong("a.mid", Smf::Song(1)).c_str(), id),
              MCIERR_NO_AUDIO_OUTPUT);
}

// A sound file to write where a pipe or a device stands is no output: the open neither waits
// for a reader of the pipe nor fills a device, and the service answers at once.
TEST_F(ServiceTest, APipeOrADeviceAsTheSoundFileIsNoAudioOutput) {
    const std::string song = WriteSong("a.mid", Smf::Song(1));
    for (const HostilePath& path : MakeHostilePaths(Dir, ".wav", 1 << 20)) {
        const std::string kind = path.Kind;
        if (kind == "oversized file")
            continue; // an ordinary file, written over
        SCOPED_TRACE(path.Kind);
        WriteSettings("file", path.Path, "");
        MciDeviceId id = 0;
        EXPECT_EQ(Service().Open("sequencer", song.c_str(), id), MCIERR_NO_AUDIO_OUTPUT);
        Service().Shutdown();
    }
}

// Notes one after the other with no gap, from the song's start.
std::string HeldSong(int program, int key) {
    Smf::Track tempo;
    tempo.Tempo(0, 500000).End(480 * 8);
    Smf::Track track;
    track.Program(0, 0, program);
    for (int beat = 0; beat < 8; ++beat)
        track.NoteOn(0, 0, key + beat % 3).NoteOff(480, 0, key + beat % 3);
    track.End();
    return Smf::File({tempo, track});
}

std::vector<int> Channel(const std::string& bytes, int channel) {
    std::vector<int> samples;
    for (std::size_t at = static_cast<std::size_t>(channel) * 2; at + 1 < bytes.size(); at += 4)
        samples.push_back(
            static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8));
    return samples;
}

// The first frame from from on where the sound stops for 10 ms, or begins; -1 if it never does.
std::int64_t SilenceFrom(const std::vector<int>& s, std::int64_t from) {
    const std::int64_t run = SampleRate / 100;
    std::int64_t quiet = 0;
    for (auto i = from; i < static_cast<std::int64_t>(s.size()); ++i) {
        quiet = s[static_cast<std::size_t>(i)] == 0 ? quiet + 1 : 0;
        if (quiet == run)
            return i - run + 1;
    }
    return -1;
}

std::int64_t SoundFrom(const std::vector<int>& s, std::int64_t from) {
    for (auto i = std::max<std::int64_t>(from, 0); i < static_cast<std::int64_t>(s.size()); ++i) {
        if (s[static_cast<std::size_t>(i)] != 0)
            return i;
    }
    return -1;
}

double Seconds(std::chrono::steady_clock::time_point from,
               std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The file output renders well ahead of what is due, yet a Pause and a Next are in the file at
// the frame of their time: the song before them as long as it played, then the fade (a pause)
// or silence until the next song's Play, and that song from there. Times are read from the
// song's start, which its Play put at the frame due then.
TEST_F(ServiceTest, APauseAndANextAreInTheFileAtTheFrameOfTheirTime) {
    using Clock = std::chrono::steady_clock;
    for (const bool next : {false, true}) {
        SCOPED_TRACE(next ? "Next" : "Pause");
        Service().Shutdown();
        const std::string output = Dir.File(next ? "next.raw" : "pause.raw");
        WriteSettings("file", output, "");
        NoticeRecorder window;
        MciDeviceId id = OpenSong("first.mid", HeldSong(16, 60));
        TurnOffEffects();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const Clock::time_point played = Clock::now();
        ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        const Clock::time_point commanded = Clock::now();
        Clock::time_point nextPlayed = commanded;
        MciSongTimes paused;
        if (next) {
            Service().Close(id);
            // The next song's Play a little later, so that the two are told apart by the
            // silence between them.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            id = OpenSong("next.mid", HeldSong(0, 72));
            nextPlayed = Clock::now();
            ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
        } else {
            ASSERT_EQ(Service().Pause(id), MCIERR_NONE);
            ASSERT_EQ(Service().GetTimes(id, paused), MCIERR_NONE);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const Clock::time_point closed = Clock::now();
        Service().Close(id);
        Service().Shutdown(); // ends the recording
        const std::vector<int> s = Channel(ReadBytes(output), 0);
        const std::int64_t start = SoundFrom(s, 0);
        ASSERT_GE(start, 0);
        const auto at = [start](std::int64_t frame) {
            return static_cast<double>(frame - start) / SampleRate;
        };
        // Played without a break up to the command, and not past it.
        const std::int64_t end = SilenceFrom(s, start);
        ASSERT_GE(end, 0);
        const double fade = next ? 0.0 : FluidEngine::FadeSeconds + 64.0 / SampleRate;
        // An output that a busy machine keeps behind the clock (20 ms were seen under
        // ThreadSanitizer beside the whole suite) has nothing ahead to take back: a command
        // comes where its file had come to, before the command's time by as much.
        const double behind = 0.050;
        EXPECT_GE(at(end), Seconds(played, commanded) - behind) << "nothing before it lost";
        EXPECT_LE(at(end), Seconds(played, commanded) + 0.030 + fade) << "heard at once";
        const std::int64_t again = SoundFrom(s, end);
        if (next) {
            ASSERT_GE(again, 0);
            EXPECT_GE(at(again), Seconds(played, nextPlayed) - behind);
            EXPECT_LE(at(again), Seconds(played, nextPlayed) + 0.030) << "the next song at once";
            // (After the last close the output may render a block of silence before the
            // shutdown stops it.)
            const std::int64_t silent = SilenceFrom(s, again);
            EXPECT_TRUE(silent == -1 || at(silent) >= Seconds(played, closed) - behind)
                << "and on to the close, at " << at(silent) << " s";
        } else {
            EXPECT_EQ(again, -1) << "nothing after the fade";
            // The sound rendered ahead and never heard is not counted as played: the place
            // shown is where the sound stopped (the fade's start), to the player's block.
            EXPECT_NEAR(static_cast<double>(paused.Position) / 1e6,
                        at(end) - FluidEngine::FadeSeconds, 0.005);
        }
    }
}

int LargestStep(const std::vector<int>& s, std::int64_t from, std::int64_t to) {
    int step = 0;
    for (auto i = std::max<std::int64_t>(from, 1);
         i < std::min<std::int64_t>(to, static_cast<std::int64_t>(s.size())); ++i)
        step = std::max(
            step, std::abs(s[static_cast<std::size_t>(i)] - s[static_cast<std::size_t>(i - 1)]));
    return step;
}

int PeakOf(const std::vector<int>& s, std::int64_t from, std::int64_t to) {
    int peak = 0;
    for (auto i = std::max<std::int64_t>(from, 0);
         i < std::min<std::int64_t>(to, static_cast<std::int64_t>(s.size())); ++i)
        peak = std::max(peak, std::abs(s[static_cast<std::size_t>(i)]));
    return peak;
}

// In the file too a pause and a stop fade out, from the sound heard up to them: the output
// had rendered on ahead, and the sound there (the synthesiser's own, further on) would not
// follow on from it.
TEST_F(ServiceTest, APauseAndAStopFadeOutInTheFileWithNoStepLargerThanTheSongsOwn) {
    const auto fade = static_cast<std::int64_t>(SampleRate * FluidEngine::FadeSeconds);
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop" : "pause");
        Service().Shutdown();
        const std::string output = Dir.File(stop ? "stop.raw" : "pause.raw");
        WriteSettings("file", output, "");
        NoticeRecorder window;
        // A held organ under the notes: the song never falls silent by itself.
        const MciDeviceId id = OpenSong("organ.mid", Smf::Song(8, 3, true));
        TurnOffEffects();
        ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
        // Mid-block: the output holds some 60 ms rendered ahead.
        std::this_thread::sleep_for(std::chrono::milliseconds(770));
        ASSERT_EQ(stop ? Service().Close(id) : Service().Pause(id), MCIERR_NONE);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!stop)
            Service().Close(id);
        Service().Shutdown(); // ends the recording
        const std::string bytes = ReadBytes(output);
        for (int channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(channel);
            const std::vector<int> s = Channel(bytes, channel);
            const std::int64_t start = SoundFrom(s, 0);
            ASSERT_GE(start, 0);
            const std::int64_t end = SilenceFrom(s, start);
            ASSERT_GT(end, start + SampleRate / 2) << "the song up to the command";
            const int own = LargestStep(s, end - SampleRate / 4, end - fade - 1);
            const int before = PeakOf(s, end - fade - 441, end - fade);
            ASSERT_GT(before, 300) << "the organ sounds at the command";
            EXPECT_LE(LargestStep(s, end - fade - 1, end + 1), own) << "no click";
            EXPECT_LT(PeakOf(s, end - 20, end), before / 4) << "faded, not cut";
        }
    }
}

// Short notes 60 ms apart, each alone between silences, on a sine that starts and ends within
// a millisecond: every note is a sound of its own in the file.
std::string Pulses(int notes) {
    Smf::Track tempo;
    tempo.Tempo(0, 480000).End(static_cast<std::uint32_t>(notes) * 60); // a tick a millisecond
    Smf::Track track;
    track.Program(0, 0, 0);
    for (int n = 0; n < notes; ++n)
        track.NoteOn(n == 0 ? 0 : 40, 0, 60 + n % 12).NoteOff(20, 0, 60 + n % 12);
    track.End();
    return Smf::File({tempo, track});
}

// The sounds in the file: runs of samples, apart where 5 ms of silence part them.
int Sounds(const std::vector<int>& s) {
    const auto apart = static_cast<std::size_t>(SampleRate / 200);
    int sounds = 0;
    std::size_t quiet = apart;
    for (const int sample : s) {
        if (sample != 0) {
            if (quiet >= apart)
                ++sounds;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return sounds;
}

// A pause drops the sound rendered ahead, up to a block of the output's: the song goes on
// from where its sound stopped, and no note is lost to it (one struck just as the sound
// stopped may be heard again).
TEST_F(ServiceTest, APausedSongGoesOnFromWhereItsSoundStoppedAndLosesNoNote) {
    const std::string font = Dir.File("sine.sf2");
    WriteBytes(font, Sf2::SoundFont({{0, 100, "Sine"}}));
    const std::string output = Dir.File("pauses.raw");
    WriteSettings("file", output, font);
    constexpr int Notes = 40;
    constexpr int Pauses = 3;
    NoticeRecorder window;
    const MciDeviceId id = OpenSong("pulses.mid", Pulses(Notes));
    TurnOffEffects();
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    for (int pause = 0; pause < Pauses; ++pause) {
        // A Play renders a block at once: 400 ms later the output holds 64 ms rendered ahead.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ASSERT_EQ(Service().Pause(id), MCIERR_NONE);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    }
    ASSERT_TRUE(window.WaitForNotices(Pauses + 1, 20000));
    EXPECT_EQ(window.Notices.back().Code, MCI_NOTIFY_SUCCESSFUL);
    Service().Close(id);
    Service().Shutdown(); // ends the recording
    const int sounds = Sounds(Channel(ReadBytes(output), 0));
    EXPECT_GE(sounds, Notes) << "no note lost";
    // A pause's fade may be heard alone, and a note struck just before it struck again.
    EXPECT_LE(sounds, Notes + 2 * Pauses);
}

} // namespace
