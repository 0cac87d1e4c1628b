// Every song sounds as it would alone: whatever the song before left in the synthesiser
// (programs, controllers, RPNs, modes, held notes, effect tails) is gone when the next one
// starts, with or without the reset between songs. Rendered on real FluidSynth and compared
// sample by sample; pause and resume inside one song keep its state.
#include "sample_recorder.h"
#include "service_fixture.h"

#include <cctype>
#include <cmath>
#include <sstream>
#include <vector>

namespace {

using Smf::Track;

// A GS message (DT1 to device 16) with its checksum, whole from F0 to F7.
std::string GsMessage(int a, int b, int c, int value) {
    const int sum = (0x80 - ((a + b + c + value) & 0x7F)) & 0x7F;
    return Smf::Bytes({0xF0, 0x41, 0x10, 0x42, 0x12, a, b, c, value, sum, 0xF7});
}

// The same as an SMF System Exclusive event's bytes: F0, the length, the rest.
std::string SysExEvent(const std::string& message) {
    return message.substr(0, 1) + Smf::Number(static_cast<std::uint32_t>(message.size() - 1)) +
           message.substr(1);
}

// Song B: sets nothing; after a quarter second of silence (where a tail of the song before
// would show), one piano note on channel 1 for 0.6 s, then 0.4 s of its release.
std::string PlainSong() {
    Track track;
    track.NoteOn(240, 0, 60, 100).NoteOff(576, 0, 60).End(384);
    return Smf::File({track});
}

// Song B for the mode case: bank 127 on channel 1 is a drum kit in XG mode, and no bank at
// all (so the piano) in GS mode.
std::string BankSong() {
    Track track;
    track.Control(0, 0, 0, 127).Program(0, 0, 0).NoteOn(240, 0, 60, 100).NoteOff(576, 0, 60);
    track.End(384);
    return Smf::File({track});
}

// The song before B in the run B is measured against: as long as every song A, and setting
// nothing (a note on another channel and key).
std::string NeutralSong() {
    Track track;
    track.NoteOn(0, 2, 72, 100).NoteOff(480, 2, 72).End(0);
    return Smf::File({track});
}

// Song A: its setup, then a note on channel 1 and, unless told, the note's end.
std::string SongA(const std::string& setup, bool endNote = true) {
    Track track;
    track.Raw(setup).NoteOn(0, 0, 64, 100);
    if (endNote)
        track.NoteOff(480, 0, 64).End(0);
    else
        track.End(480);
    return Smf::File({track});
}

std::string Controls(std::initializer_list<std::pair<int, int>> controls, int channel = 0) {
    Track track;
    for (const auto& [control, value] : controls)
        track.Control(0, channel, control, value);
    return track.Data;
}

struct LeftState {
    const char* Name;
    std::string A;
    std::string B;
    // False where the close alone already undoes it (it silences every voice and lets the
    // pedals go), so that B sounds the same even without the clean start.
    bool Leaks = true;
};

std::vector<LeftState> LeftStates() {
    Track bend;
    bend.Raw(Controls({{101, 0}, {100, 0}, {6, 24}, {38, 0}}));
    bend.Event(0, Smf::Bytes({0xE0, 0x7F, 0x7F}));
    Track pressure;
    pressure.Event(0, Smf::Bytes({0xD0, 127}));
    Track program;
    program.Program(0, 0, 24);
    Track held;
    held.Program(0, 1, 16).Control(0, 1, 91, 127).NoteOn(0, 1, 48, 110);
    // Closed while it still plays (a Next): its notes and their reverb and chorus sound on.
    Track playing;
    playing.Program(0, 1, 16).Control(0, 1, 91, 127).Control(0, 1, 93, 127);
    playing.NoteOn(0, 1, 48, 110).NoteOn(0, 0, 64, 100).End(1920);
    return {
        {"volume", SongA(Controls({{7, 20}})), PlainSong()},
        {"expression", SongA(Controls({{11, 30}})), PlainSong()},
        {"program", SongA(program.Data), PlainSong()},
        {"pan", SongA(Controls({{10, 0}})), PlainSong()},
        {"bend range and bend", SongA(bend.Data), PlainSong()},
        {"coarse tuning", SongA(Controls({{101, 0}, {100, 2}, {6, 76}})), PlainSong()},
        {"modulation", SongA(Controls({{1, 127}})), PlainSong()},
        {"channel pressure", SongA(pressure.Data), PlainSong()},
        {"GS rhythm part", SongA(Track().Event(0, SysExEvent(GsMessage(0x40, 0x11, 0x15, 2))).Data),
         PlainSong()},
        {"reverb and chorus level", SongA(Controls({{91, 127}, {93, 127}})), PlainSong()},
        {"a note held at the end", SongA(held.Data, false), PlainSong()},
        {"closed while it plays", Smf::File({playing}), PlainSong()},
        {"sustain pedal down", SongA(Controls({{64, 127}})), PlainSong(), false},
        {"XG mode",
         SongA(Track()
                   .Event(0, SysExEvent(Smf::Bytes(
                                 {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7})))
                   .Data),
         BankSong()},
    };
}

constexpr std::int64_t BFrames = SampleRate * 3 / 2;
constexpr std::int64_t Window = SampleRate / 20; // 50 ms
constexpr double Silence = -75.0;

// The RMS of each 50 ms window of both channels, in dB. A window quieter than -75 dB (a few
// steps of 16-bit sound) counts as silence, at -75 dB: a voice turned off at the close still
// renders its last block's fade, and the reverb, emptied just before, keeps a trace of it.
std::vector<double> WindowLevels(SampleRecorder& recorder, std::int64_t first) {
    std::vector<double> levels;
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<float> samples = recorder.Samples(channel, first, BFrames);
        for (std::size_t start = 0; start + Window <= samples.size(); start += Window) {
            double sum = 0;
            for (std::size_t i = start; i < start + Window; ++i)
                sum += double{samples[i]} * samples[i];
            const double rms = std::sqrt(sum / Window);
            levels.push_back(std::max(Silence, 20.0 * std::log10(std::max(rms, 1e-12))));
        }
    }
    return levels;
}

class CleanStartTest : public ServiceTest, public testing::WithParamInterface<int> {
protected:
    // Song B rendered from its start: alone on a new synthesiser, or after song A played to
    // its end and was closed (then, with reset, after the reset between songs).
    std::vector<double> RenderB(const std::string& b, const std::string* a, bool reset) {
        Service().Shutdown();
        SampleRecorder recorder(Service().Engine());
        NoticeRecorder window;
        if (a != nullptr) {
            const MciDeviceId first = OpenSong("a.mid", *a);
            EXPECT_GE(recorder.Hold(), 0);
            EXPECT_EQ(Service().Play(first, &window), MCIERR_NONE);
            EXPECT_TRUE(recorder.Advance(SampleRate * 6 / 10));
            EXPECT_EQ(Service().Close(first), MCIERR_NONE);
            if (reset) {
                MidiOutHandle output = 0;
                EXPECT_EQ(Service().OpenMidiOutput(output), MCIERR_NONE);
                EXPECT_EQ(Service().ResetMidiOutput(output), MCIERR_NONE);
                EXPECT_EQ(Service().CloseMidiOutput(output), MCIERR_NONE);
            }
        }
        const MciDeviceId second = OpenSong("b.mid", b);
        const std::int64_t start = recorder.Hold();
        EXPECT_GE(start, 0);
        EXPECT_EQ(Service().Play(second, &window), MCIERR_NONE);
        EXPECT_TRUE(recorder.Advance(BFrames));
        Service().Close(second);
        return WindowLevels(recorder, start);
    }

    // The largest difference between two renderings, window by window, in dB, over the
    // windows where y is at least floor.
    static double Difference(const std::vector<double>& x, const std::vector<double>& y,
                             double floor = -100.0) {
        EXPECT_EQ(x.size(), y.size());
        double worst = 0;
        for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
            if (y[i] >= floor)
                worst = std::max(worst, std::fabs(x[i] - y[i]));
        }
        return worst;
    }
};

// Measured against two renderings of B: after a song that sets nothing, as long as A, where
// every window must agree within 0.5 dB; and alone, on a synthesiser of its own, where the
// windows of the note itself (down to 20 dB under its loudest) must. Further down B alone
// differs by a few dB whatever came before: the reverb's delay lines are slowly modulated,
// and that modulation runs on with the synthesiser's time, which no reset takes back.
TEST_P(CleanStartTest, SongBAfterSongAMatchesSongBAloneWhateverALeft) {
    const LeftState state = LeftStates().at(static_cast<std::size_t>(GetParam()));
    SCOPED_TRACE(state.Name);
    const std::string neutral = NeutralSong();
    const std::vector<double> alone = RenderB(state.B, nullptr, false);
    const double loudest = *std::max_element(alone.begin(), alone.end());
    ASSERT_GT(loudest, -55.0) << "B is heard";
    const std::vector<double> afterNeutral = RenderB(state.B, &neutral, false);
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "with the reset between songs" : "without the reset");
        const std::vector<double> afterA = RenderB(state.B, &state.A, reset);
        EXPECT_LE(Difference(afterA, afterNeutral), 0.5);
        EXPECT_LE(Difference(afterA, alone, loudest - 20.0), 0.5);
    }
    if (!state.Leaks)
        return;
    // The comparison sees what A leaves: without the clean start B sounds otherwise.
    Service().SetCleanStarts(false);
    EXPECT_GT(Difference(RenderB(state.B, &state.A, false), afterNeutral), 1.0);
    Service().SetCleanStarts(true);
}

INSTANTIATE_TEST_SUITE_P(StateLeftBySongA, CleanStartTest,
                         testing::Range(0, static_cast<int>(LeftStates().size())),
                         [](const testing::TestParamInfo<int>& row) {
                             std::string name =
                                 LeftStates()[static_cast<std::size_t>(row.param)].Name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

// What the synthesiser reports of every channel: each controller, pitch bend and its range,
// the preset (bank and program, so the drum-channel assignment too) and the tuning.
std::string ChannelState(fluid_synth_t* synth) {
    std::ostringstream state;
    for (int channel = 0; channel < fluid_synth_count_midi_channels(synth); ++channel) {
        state << "channel " << channel << ":";
        // 120 to 127 are channel mode messages, not settings.
        for (int control = 0; control < 120; ++control) {
            int value = -1;
            fluid_synth_get_cc(synth, channel, control, &value);
            state << " " << value;
        }
        int bend = -1, range = -1, font = -1, bank = -1, program = -1;
        fluid_synth_get_pitch_bend(synth, channel, &bend);
        fluid_synth_get_pitch_wheel_sens(synth, channel, &range);
        fluid_synth_get_program(synth, channel, &font, &bank, &program);
        fluid_preset_t* preset = fluid_synth_get_channel_preset(synth, channel);
        state << " bend " << bend << " range " << range << " program " << bank << "/" << program
              << " preset "
              << (preset ? std::to_string(fluid_preset_get_banknum(preset)) + "/" +
                               std::to_string(fluid_preset_get_num(preset))
                         : "none")
              << " tune " << fluid_synth_get_gen(synth, channel, GEN_COARSETUNE) << "/"
              << fluid_synth_get_gen(synth, channel, GEN_FINETUNE) << "\n";
    }
    return state.str();
}

// A song that changes everything it can on every channel, and ends with notes held.
std::string EverythingSong() {
    Track track;
    track.Event(0, SysExEvent(Smf::Bytes({0xF0, 0x7E, 0x7F, 0x09, 0x03, 0xF7}))); // GM2 on
    for (int channel = 0; channel < 16; ++channel) {
        track.Control(0, channel, 0, 8).Control(0, channel, 32, 1).Program(0, channel, 40);
        for (int control : {1, 5, 7, 10, 11, 64, 65, 66, 67, 71, 72, 73, 74, 84, 91, 93})
            track.Control(0, channel, control, 5 + channel);
        track.Raw(Controls({{101, 0}, {100, 0}, {6, 24}, {101, 0}, {100, 1}, {6, 90}}, channel));
        track.Raw(Controls({{101, 0}, {100, 2}, {6, 40}, {99, 1}, {98, 8}, {6, 99}}, channel));
        track.Event(0, Smf::Bytes({0xE0 | channel, 0x11, 0x22}));
        track.Event(0, Smf::Bytes({0xD0 | channel, 90}));
        track.Event(0, Smf::Bytes({0xA0 | channel, 60, 70}));
        track.NoteOn(0, channel, 60 + channel);
    }
    track.Event(0, SysExEvent(GsMessage(0x40, 0x11, 0x15, 2)));
    track.End(240);
    return Smf::File({track});
}

TEST_F(CleanStartTest, EveryChannelIsBackAtPowerOnWhenTheNextSongOpens) {
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "with the reset between songs" : "without the reset");
        Service().Shutdown();
        SampleRecorder recorder(Service().Engine());
        NoticeRecorder window;
        const MciDeviceId first = OpenSong("a.mid", EverythingSong());
        const std::string powerOn = ChannelState(Service().Engine().Synthesizer());
        ASSERT_GE(recorder.Hold(), 0);
        ASSERT_EQ(Service().Play(first, &window), MCIERR_NONE);
        ASSERT_TRUE(recorder.Advance(SampleRate / 10));
        ASSERT_NE(ChannelState(Service().Engine().Synthesizer()), powerOn) << "the song changed it";
        Service().Close(first);
        if (reset) {
            MidiOutHandle output = 0;
            ASSERT_EQ(Service().OpenMidiOutput(output), MCIERR_NONE);
            Service().ResetMidiOutput(output);
            Service().CloseMidiOutput(output);
        }
        const MciDeviceId second = OpenSong("b.mid", PlainSong());
        EXPECT_EQ(ChannelState(Service().Engine().Synthesizer()), powerOn);
        // The voices' count follows once the audio thread has rendered past them.
        ASSERT_TRUE(recorder.Advance(256));
        EXPECT_EQ(fluid_synth_get_active_voice_count(Service().Engine().Synthesizer()), 0);
        Service().Close(second);
    }
}

TEST_F(CleanStartTest, PauseAndResumeInsideASongKeepItsState) {
    Track track;
    track.Program(0, 0, 24).Control(0, 0, 7, 20).Control(0, 0, 10, 0);
    for (int beat = 0; beat < 8; ++beat)
        track.NoteOn(beat == 0 ? 0 : 40, 0, 60).NoteOff(440, 0, 60);
    track.End(0);
    SampleRecorder recorder(Service().Engine());
    NoticeRecorder window;
    const MciDeviceId id = OpenSong("song.mid", Smf::File({track}));
    ASSERT_GE(recorder.Hold(), 0);
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(recorder.Advance(SampleRate));
    const std::string playing = ChannelState(Service().Engine().Synthesizer());
    ASSERT_EQ(Service().Pause(id), MCIERR_NONE);
    ASSERT_TRUE(recorder.Advance(SampleRate / 2));
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(recorder.Advance(SampleRate / 2));
    EXPECT_EQ(ChannelState(Service().Engine().Synthesizer()), playing);
    int volume = -1;
    fluid_synth_get_cc(Service().Engine().Synthesizer(), 0, 7, &volume);
    EXPECT_EQ(volume, 20);
    Service().Close(id);
}

} // namespace
