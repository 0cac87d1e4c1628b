// The SoundFont stack, the volume, a change of SoundFonts while a song plays and a change of
// the audio output, on the real synthesiser, with SoundFonts the tests write: one looped sine
// per preset, so the pitch of a note tells which file played it.
#include "platform/mci/sequencer_settings.h"

#include "sample_recorder.h"
#include "service_fixture.h"
#include "sf2_builder.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Key 69 on each preset sounds at 44100 / period Hz.
const Sf2::Preset LowOnZero{0, 100, "A"};   // 441 Hz
const Sf2::Preset HighOnOne{1, 50, "B"};    // 882 Hz
const Sf2::Preset MiddleOnZero{0, 80, "C"}; // 551.25 Hz

// Key 69 on program, a note every quarter (each held to the next), for beats beats.
std::string SineSong(int program, int beats) {
    Smf::Track track;
    track.Tempo(0, 500000).Program(0, 0, program);
    for (int b = 0; b < beats; ++b)
        track.NoteOn(0, 0, 69, 100).NoteOff(480, 0, 69);
    track.End(10);
    return Smf::File({track});
}

double Rms(const std::vector<float>& samples) {
    double sum = 0;
    for (float sample : samples)
        sum += double{sample} * sample;
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

class SoundFontStackTest : public ServiceTest {
protected:
    std::string WriteFont(const std::string& name, const std::vector<Sf2::Preset>& presets) {
        const std::string path = Dir.File(name);
        WriteBytes(path, Sf2::SoundFont(presets, name));
        return path;
    }

    void WriteStack(const std::vector<std::string>& stack, unsigned volume = 100) {
        SequencerSettings settings = SequencerSettings::Read(SequencerSettingsKeyPath);
        settings.SoundFonts = stack;
        settings.Volume = volume;
        ASSERT_TRUE(settings.Write(SequencerSettingsKeyPath));
    }

    // Opens song and plays it for frames frames from its start; answers the frame it started at.
    std::int64_t PlayFor(SampleRecorder& recorder, NoticeRecorder& window, const std::string& song,
                         std::int64_t frames, MciDeviceId& id) {
        id = OpenSong("song.mid", song);
        TurnOffEffects();
        const std::int64_t start = recorder.Hold();
        EXPECT_GE(start, 0);
        EXPECT_EQ(Service().Play(id, &window), MCIERR_NONE);
        EXPECT_TRUE(recorder.Advance(frames));
        return start;
    }

    // The pitch of the left channel over frames [first + SampleRate / 10, first + count).
    static double PitchAt(SampleRecorder& recorder, std::int64_t first, std::int64_t count) {
        return Sf2::Frequency(
            recorder.Samples(0, first + SampleRate / 10, count - SampleRate / 10));
    }
};

TEST_F(SoundFontStackTest, TheFirstOfTheListIsOnTopAndAPresetItLacksComesFromTheNext) {
    const std::string a = WriteFont("a.sf2", {LowOnZero});
    const std::string b = WriteFont("b.sf2", {HighOnOne});
    const std::string c = WriteFont("c.sf2", {MiddleOnZero});
    struct Case {
        const char* Name;
        std::vector<std::string> Stack;
        int Program;
        double Hz;
    };
    const std::vector<Case> cases = {
        {"A over B, A's program", {a, b}, 0, 441.0},  {"A over B, B's program", {a, b}, 1, 882.0},
        {"B over A, A's program", {b, a}, 0, 441.0},  {"B over A, B's program", {b, a}, 1, 882.0},
        {"A over C, both have it", {a, c}, 0, 441.0}, {"C over A, both have it", {c, a}, 0, 551.25},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        WriteStack(test.Stack);
        Service().Shutdown();
        SampleRecorder recorder(Service().Engine());
        NoticeRecorder window;
        MciDeviceId id = 0;
        const std::int64_t start =
            PlayFor(recorder, window, SineSong(test.Program, 2), SampleRate / 2, id);
        EXPECT_EQ(Service().Engine().SoundFonts(), test.Stack);
        EXPECT_NEAR(PitchAt(recorder, start, SampleRate / 2), test.Hz, test.Hz * 0.01);
        Service().Close(id);
    }
}

TEST_F(SoundFontStackTest, HalfTheVolumeIsSixDecibelsDownStoredOrSetWhilePlaying) {
    WriteStack({WriteFont("a.sf2", {LowOnZero})}, 100);
    std::vector<double> levels;
    for (unsigned volume : {100u, 50u}) {
        WriteStack(Service().Engine().SoundFonts().empty()
                       ? SequencerSettings::Read(SequencerSettingsKeyPath).SoundFonts
                       : Service().Engine().SoundFonts(),
                   volume);
        Service().Shutdown();
        SampleRecorder recorder(Service().Engine());
        NoticeRecorder window;
        MciDeviceId id = 0;
        const std::int64_t start = PlayFor(recorder, window, SineSong(0, 2), SampleRate / 2, id);
        levels.push_back(Rms(recorder.Samples(0, start + SampleRate / 10, SampleRate * 3 / 10)));
        Service().Close(id);
    }
    ASSERT_GT(levels[0], 0.0);
    EXPECT_NEAR(20.0 * std::log10(levels[1] / levels[0]), -6.02, 0.5);

    // Set while the note sounds, the next block is at the new gain.
    WriteStack(SequencerSettings::Read(SequencerSettingsKeyPath).SoundFonts, 100);
    Service().Shutdown();
    SampleRecorder recorder(Service().Engine());
    NoticeRecorder window;
    MciDeviceId id = 0;
    const std::int64_t start = PlayFor(recorder, window, SineSong(0, 2), SampleRate / 2, id);
    const double before = Rms(recorder.Samples(0, start + SampleRate / 10, SampleRate * 3 / 10));
    Service().SetVolume(50);
    EXPECT_EQ(Service().Volume(), 50u);
    const std::int64_t changed = recorder.Hold();
    ASSERT_TRUE(recorder.Advance(SampleRate / 4));
    const double after = Rms(recorder.Samples(0, changed + SampleRate / 20, SampleRate / 5));
    EXPECT_NEAR(20.0 * std::log10(after / before), -6.02, 0.5);
    Service().SetVolume(400);
    EXPECT_EQ(Service().Volume(), SequencerSettings::MaxVolume);
    Service().Close(id);
}

TEST_F(SoundFontStackTest, ASoundFontChangedWhileASongPlaysTakesTheNextNoteWithoutAGap) {
    const std::string a = WriteFont("a.sf2", {LowOnZero});
    const std::string c = WriteFont("c.sf2", {MiddleOnZero});
    WriteStack({a});
    Service().Shutdown();
    SampleRecorder recorder(Service().Engine());
    NoticeRecorder window;
    MciDeviceId id = 0;
    // Four notes of half a second each; the change comes in the middle of the first.
    const std::int64_t start = PlayFor(recorder, window, SineSong(0, 4), SampleRate / 4, id);
    EXPECT_NEAR(PitchAt(recorder, start, SampleRate / 4), 441.0, 4.41);
    const int loads = Service().Engine().SoundFontLoads();
    SequencerSettings settings = SequencerSettings::Read(SequencerSettingsKeyPath);
    settings.SoundFonts = {c};
    EXPECT_EQ(Service().ChangeSoundSource(settings), MCIERR_NONE);
    EXPECT_EQ(Service().Engine().SoundFonts(), std::vector<std::string>{c});
    EXPECT_EQ(Service().Engine().SoundFontLoads(), loads + 1);
    const std::int64_t changed = recorder.Hold();
    // To the end of the song and a second past it.
    ASSERT_TRUE(recorder.Advance(SampleRate * 11 / 4));
    // The note sounding goes on from the old file; every later one is the new file's. Not
    // one 20 ms window falls silent meanwhile.
    constexpr std::int64_t Window = SampleRate / 50;
    const std::int64_t songEnd = start + SampleRate * 2;
    for (std::int64_t at = changed; at + Window <= songEnd; at += Window)
        ASSERT_GT(Rms(recorder.Samples(0, at, Window)), 0.01) << "silent at frame " << at;
    EXPECT_NEAR(PitchAt(recorder, start + SampleRate / 2, SampleRate * 3 / 8), 551.25, 5.5);
    EXPECT_NEAR(PitchAt(recorder, start + SampleRate * 3 / 2, SampleRate * 3 / 8), 551.25, 5.5);
    // Nothing hangs after the last note's end: half a second on, the output is silent.
    EXPECT_LT(Rms(recorder.Samples(0, songEnd + SampleRate / 2, SampleRate / 4)), 1e-4);
    Service().Close(id);
}

TEST_F(SoundFontStackTest, ASoundFontThatCannotBeLoadedKeepsTheOldOneAndSaysWhy) {
    const std::string a = WriteFont("a.sf2", {LowOnZero});
    const std::string broken = Dir.File("壊れた.sf2");
    WriteBytes(broken, "RIFF\x04\0\0\0sfbk");
    struct Case {
        const char* Name;
        std::string Path;
        MciError Error;
    };
    const std::vector<Case> cases = {
        {"not a SoundFont", broken, MCIERR_BAD_SOUNDFONT},
        {"missing", Dir.File("無い.sf2"), MCIERR_NO_SOUNDFONT},
        {"a folder", Dir.Path(), MCIERR_NO_SOUNDFONT},
    };
    WriteStack({a});
    Service().Shutdown();
    SampleRecorder recorder(Service().Engine());
    NoticeRecorder window;
    MciDeviceId id = 0;
    PlayFor(recorder, window, SineSong(0, 4), SampleRate / 4, id);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        SequencerSettings settings = SequencerSettings::Read(SequencerSettingsKeyPath);
        settings.SoundFonts = {test.Path, a};
        EXPECT_EQ(Service().ChangeSoundSource(settings), test.Error);
        char text[512] = {};
        Service().GetErrorText(test.Error, text, sizeof text);
        EXPECT_NE(std::strstr(text, test.Path.c_str()), nullptr) << text;
        EXPECT_EQ(Service().Engine().SoundFonts(), std::vector<std::string>{a});
    }
    const std::int64_t after = recorder.Hold();
    ASSERT_TRUE(recorder.Advance(SampleRate / 2));
    EXPECT_NEAR(PitchAt(recorder, after, SampleRate / 2), 441.0, 4.41);
    Service().Close(id);
}

TEST_F(SoundFontStackTest, ANewAudioOutputIsTakenBetweenSongsOrAtOnceWhenNothingPlays) {
    WriteStack({WriteFont("a.sf2", {LowOnZero})});
    Service().Shutdown();
    NoticeRecorder window;
    // The audio thread is held after its first block, so the song is still playing when the
    // output changes, however busy the machine.
    auto held = std::make_unique<RenderMeter>(Service().Engine(), 0);
    MciDeviceId id = OpenSong("one.mid", SineSong(0, 40));
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    EXPECT_EQ(Service().Engine().AudioDriverName(), "alsa");
    // As the settings sheet does: the service first, then the store.
    SequencerSettings settings = SequencerSettings::Read(SequencerSettingsKeyPath);
    settings.AudioDriver = "file";
    settings.AudioDevice = Dir.File("出力.wav");
    EXPECT_EQ(Service().ChangeSoundSource(settings), MCIERR_NONE);
    ASSERT_TRUE(settings.Write(SequencerSettingsKeyPath));
    EXPECT_TRUE(Service().Engine().Started()) << "the song playing goes on where it plays";
    EXPECT_EQ(Service().Engine().AudioDriverName(), "alsa");
    held.reset(); // letting the output go ends the audio thread, which must be free to end
    EXPECT_EQ(Service().Close(id), MCIERR_NONE);
    EXPECT_FALSE(Service().Engine().Started()) << "let go once nothing plays";
    EXPECT_FALSE(Service().OutputAsleep());
    id = OpenSong("two.mid", SineSong(0, 2));
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    EXPECT_EQ(Service().Engine().AudioDriverName(), "file");
    EXPECT_TRUE(Exists(settings.AudioDevice));
    EXPECT_EQ(Service().Engine().SoundFontLoads(), 1) << "the SoundFont stays loaded";
    EXPECT_EQ(Service().Close(id), MCIERR_NONE);

    // With nothing playing, at once.
    settings.AudioDriver = "alsa";
    settings.AudioDevice = "null";
    EXPECT_EQ(Service().ChangeSoundSource(settings), MCIERR_NONE);
    ASSERT_TRUE(settings.Write(SequencerSettingsKeyPath));
    EXPECT_FALSE(Service().Engine().Started());
    id = OpenSong("three.mid", SineSong(0, 2));
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    EXPECT_EQ(Service().Engine().AudioDriverName(), "alsa");
    Service().Close(id);
}

TEST(SequencerSettingsTest, TheListIsStoredBesideTheOldSingleSoundFont) {
    // The store is the test program's: what this test writes is taken back at its end.
    const SequencerSettings before = SequencerSettings::Read(SequencerSettingsKeyPath);
    struct Restore {
        const SequencerSettings& Settings;
        ~Restore() { Settings.Write(SequencerSettingsKeyPath); }
    } restore{before};
    RegistryKey key;
    // A file of an older version: one SoundFont, no list, no volume.
    ASSERT_TRUE(key.Open(SequencerSettingsKeyPath));
    key.WriteText("SoundFont", "/old/古い.sf2");
    key.WriteTable("SoundFonts", {"Path"}, {});
    ASSERT_TRUE(key.Close());
    SequencerSettings settings = SequencerSettings::Read(SequencerSettingsKeyPath);
    EXPECT_EQ(settings.SoundFontStack(), std::vector<std::string>{"/old/古い.sf2"});
    EXPECT_EQ(settings.Volume, SequencerSettings::DefaultVolume);

    settings.SoundFonts = {"/a/上.sf2", "/b/下.sf2"};
    settings.Volume = 250;
    settings.MidiOut = "Synth:port 1";
    ASSERT_TRUE(settings.Write(SequencerSettingsKeyPath));
    const SequencerSettings read = SequencerSettings::Read(SequencerSettingsKeyPath);
    EXPECT_EQ(read.SoundFonts, settings.SoundFonts);
    EXPECT_EQ(read.SoundFont, "/a/上.sf2"); // what an older version reads
    EXPECT_EQ(read.Volume, SequencerSettings::MaxVolume);
    EXPECT_EQ(read.MidiOut, "Synth:port 1");
    EXPECT_EQ(read.SoundFontStack(), settings.SoundFonts);
    const std::string file = ReadBytes(RegistryKey::FilePath(SequencerSettingsKeyPath));
    EXPECT_NE(file.find("SoundFonts\\size=2"), std::string::npos) << file;

    // A shorter list leaves no row of the longer one behind; an empty one, no table.
    settings.SoundFonts = {"/b/下.sf2"};
    ASSERT_TRUE(settings.Write(SequencerSettingsKeyPath));
    EXPECT_EQ(SequencerSettings::Read(SequencerSettingsKeyPath).SoundFonts, settings.SoundFonts);
    settings.SoundFonts.clear();
    settings.SoundFont.clear();
    ASSERT_TRUE(settings.Write(SequencerSettingsKeyPath));
    EXPECT_TRUE(SequencerSettings::Read(SequencerSettingsKeyPath).SoundFontStack().empty());
    EXPECT_EQ(ReadBytes(RegistryKey::FilePath(SequencerSettingsKeyPath)).find("SoundFonts"),
              std::string::npos);
}

} // namespace
