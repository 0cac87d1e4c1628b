// The sequencer service playing through a JACK MIDI port, end to end: a JACK server of the
// test's own (the dummy driver, 48 kHz, 64-frame cycles), the settings naming the MIDI input of
// a recording client of the test's own, and the service opening it as it opens any port.
#include "midi/chase.h"
#include "platform/mci/port_clean_start.h"
#include "platform/mci/rtmidi_port.h"
#include "platform/mci/sounding_notes.h"
#include "res/midi_port_texts.h"

#include "jack_server.h"
#include "moved_song.h"
#include "reset_files.h"
#include "service_fixture.h"
#include "wait_until.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace {

using Message = std::vector<unsigned char>;
using Messages = std::vector<Message>;

Message Of(const std::string& bytes) {
    return {bytes.begin(), bytes.end()};
}

class JackPortService : public ServiceTest {
protected:
    void SetUp() override {
#if defined(__SANITIZE_THREAD__)
        // As in the port's own JACK tests: the JACK library ends its client threads inside a
        // call ThreadSanitizer ignores, which stops the program whatever the test does.
        GTEST_SKIP() << "JACK's client threads end in a way ThreadSanitizer cannot follow";
#endif
        ServiceTest::SetUp();
        const std::string error = Server.Start(48000, 64);
        ASSERT_TRUE(error.empty()) << "this test needs its own JACK server: " << error;
        Recorder = std::make_unique<JackMidiRecorder>("sonavert-module");
        ASSERT_TRUE(Recorder->Error().empty()) << Recorder->Error();
        RegistryKey key;
        ASSERT_TRUE(key.Open(SequencerSettingsKeyPath));
        key.WriteText("MidiOut", Recorder->PortName());
        ASSERT_TRUE(key.Close());
    }
    void TearDown() override {
        Service().Shutdown();
        Service().SetPortOpener(MidiOut::OpenSystemPort);
        Recorder.reset();
        Server.Stop();
        WriteSettings("alsa", "null", "");
    }

    std::size_t Arrived() const {
        return Recorder->Count();
    }
    // Waits until count messages have come, and a few cycles more: anything beyond would show.
    bool WaitForArrivals(std::size_t count) {
        if (!WaitUntil([&] { return Arrived() >= count; }))
            return false;
        const std::uint64_t cycles = Recorder->Cycles();
        WaitUntil([&] { return Recorder->Cycles() >= cycles + 16; });
        return true;
    }
    Messages Bytes(std::size_t from = 0) const {
        Messages out;
        const auto arrivals = Recorder->Arrivals();
        for (std::size_t i = from; i < arrivals.size(); ++i)
            out.push_back(arrivals[i].Bytes);
        return out;
    }
    double Ms(std::int64_t frames) const {
        return 1000.0 * frames / Recorder->SampleRate();
    }

    // The JACK port the service opens, with the time each message is handed to it.
    class TimedPort : public MidiOut::MidiPort {
    public:
        std::vector<std::string> Ports() override { return Port.Ports(); }
        MidiOut::PortResult Open(const std::string& name) override { return Port.Open(name); }
        MidiOut::PortResult Send(std::span<const unsigned char> message) override {
            const MidiOut::PortResult sent = Port.Send(message);
            if (sent.Ok()) {
                std::lock_guard<std::mutex> lock(Lock);
                Handed.push_back(std::chrono::duration<double>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
            }
            return sent;
        }
        void Close() override { Port.Close(); }
        bool IsOpen() const override { return Port.IsOpen(); }
        bool Gone() override { return Port.Gone(); }
        std::vector<double> Times() const {
            std::lock_guard<std::mutex> lock(Lock);
            return Handed;
        }

    private:
        MidiOut::RtMidiPort Port{MidiOut::Backend::Jack, "Sonavert"};
        mutable std::mutex Lock;
        std::vector<double> Handed;
    };
    struct HandOver {
        TimedPort* Port = nullptr;
        std::vector<double> Times() const { return Port ? Port->Times() : std::vector<double>{}; }
    };
    void WatchHandOver() {
        Service().SetPortOpener([this](const std::string& name, MidiOut::PortResult& result) {
            auto port = std::make_unique<TimedPort>();
            result = port->Open(name);
            Handed.Port = port.get();
            return result.Ok() ? std::unique_ptr<MidiOut::MidiPort>(std::move(port)) : nullptr;
        });
    }

    JackServer Server;
    std::unique_ptr<JackMidiRecorder> Recorder;
    HandOver Handed;
};

// A song of notes, controllers and System Exclusive messages on two tracks, with a tempo change
// halfway, and each event's time from the song's start in milliseconds.
struct TimedSong {
    std::string Smf;
    Messages Sent;
    std::vector<double> Times;
};

TimedSong NotesAndControllers() {
    TimedSong song;
    // 480 ticks a beat, 120 a minute (1.0417 ms a tick) for 8 beats, then 150 a minute.
    const std::int64_t change = 8 * 480;
    auto at = [&](std::int64_t tick) {
        if (tick <= change)
            return tick * 500.0 / 480;
        return change * 500.0 / 480 + (tick - change) * 400.0 / 480;
    };
    Smf::Track tempo;
    tempo.Tempo(0, 500000).Tempo(static_cast<std::uint32_t>(change), 400000).End(8 * 480);
    Smf::Track notes;
    Smf::Track setup;
    std::int64_t noteTick = 0;
    std::int64_t setupTick = 0;
    auto note = [&](std::int64_t tick, Message bytes) {
        notes.Event(static_cast<std::uint32_t>(tick - noteTick),
                    std::string(bytes.begin(), bytes.end()));
        noteTick = tick;
        song.Sent.push_back(bytes);
        song.Times.push_back(at(tick));
    };
    auto other = [&](std::int64_t tick, const std::string& event, Message bytes) {
        setup.Event(static_cast<std::uint32_t>(tick - setupTick), event);
        setupTick = tick;
        song.Sent.push_back(bytes);
        song.Times.push_back(at(tick));
    };
    // Events at ticks of their own, the two tracks interleaved, so that the order they reach
    // the port in is the song's.
    for (int i = 0; i < 32; ++i) {
        const std::int64_t tick = 60 + i * 240;
        const auto key = static_cast<unsigned char>(48 + i % 24);
        note(tick, {0x90, key, 100});
        if (i % 4 == 1)
            other(tick + 60, Smf::Bytes({0xB1, 7, 64 + i}),
                  {0xB1, 7, static_cast<unsigned char>(64 + i)});
        if (i == 6)
            other(tick + 90, ResetFiles::F0Event(ResetFiles::RhythmOnChannel1()),
                  Of(ResetFiles::RhythmOnChannel1()));
        note(tick + 120, {0x80, key, 0});
    }
    notes.End(0);
    setup.End(0);
    song.Smf = Smf::File({tempo, notes, setup});
    // The two tracks' events in time order.
    std::vector<std::size_t> order(song.Sent.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return song.Times[a] < song.Times[b]; });
    TimedSong sorted{song.Smf, {}, {}};
    for (const std::size_t i : order) {
        sorted.Sent.push_back(song.Sent[i]);
        sorted.Times.push_back(song.Times[i]);
    }
    return sorted;
}

TEST_F(JackPortService, ASongArrivesWholeAndOnTimeAfterTheCleanStartAndEndsWithItsNotice) {
    WatchHandOver();
    const TimedSong song = NotesAndControllers();
    NoticeRecorder window;
    const MciDeviceId id = OpenSong("timed.mid", song.Smf);
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(1, 30000));
    EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_SUCCESSFUL);
    const Messages cleanStart = MidiOut::PortCleanStart();
    const Messages allOff = MidiOut::SoundingNotes().AllOff();
    const std::size_t total = cleanStart.size() + song.Sent.size() + allOff.size();
    ASSERT_TRUE(WaitForArrivals(total));
    Messages expected = cleanStart;
    expected.insert(expected.end(), song.Sent.begin(), song.Sent.end());
    expected.insert(expected.end(), allOff.begin(), allOff.end());
    EXPECT_EQ(Bytes(), expected);

    // Each event against its time in the song, the constant latency (the median error) taken
    // away, when it was handed to the JACK port. (What the server then does with it is the
    // server's: the test's server has no real-time priority and on a busy machine runs
    // cycles late; bench_port measures it at the other end too.)
    const std::vector<double> handed = Handed.Times();
    ASSERT_GE(handed.size(), cleanStart.size() + song.Sent.size());
    std::vector<double> errors;
    for (std::size_t i = 0; i < song.Sent.size(); ++i)
        errors.push_back((handed[cleanStart.size() + i] - handed[cleanStart.size()]) * 1000.0 -
                         (song.Times[i] - song.Times[0]));
    std::vector<double> sorted = errors;
    std::sort(sorted.begin(), sorted.end());
    const double latency = sorted[sorted.size() / 2];
    // Within 5 ms, every one on a quiet machine. On one loaded beyond its cores a message
    // now and then waits a few more milliseconds for the clock thread's turn (or for a port
    // cycle the server is late with): one in twenty may be up to 15 ms out, none more.
    std::size_t onTime = 0;
    for (std::size_t i = 0; i < errors.size(); ++i) {
        const double error = errors[i] - latency;
        onTime += std::fabs(error) <= 5.0 ? 1 : 0;
        EXPECT_LE(std::fabs(error), 15.0) << "event " << i << " at " << song.Times[i] << " ms";
    }
    EXPECT_GE(onTime * 20, errors.size() * 19) << onTime << " of " << errors.size();
    Service().Close(id);
}

TEST_F(JackPortService, PauseSilencesThePortWithinFiftyMilliseconds) {
    Smf::Track tempo;
    tempo.Tempo(0, 500000).End(480 * 60);
    Smf::Track held;
    held.Control(0, 2, 64, 127).NoteOn(0, 0, 60).NoteOn(0, 2, 67).NoteOff(480 * 59, 0, 60).End(0);
    NoticeRecorder window;
    const MciDeviceId id = OpenSong("held.mid", Smf::File({tempo, held}));
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    const std::size_t before = MidiOut::PortCleanStart().size() + 3;
    ASSERT_TRUE(WaitForArrivals(before));
    const std::uint32_t pausedAt = Recorder->Now();
    ASSERT_EQ(Service().Pause(id), MCIERR_NONE);
    Messages silence = {{0x80, 60, 64}, {0x82, 67, 64}};
    const Messages allOff = MidiOut::SoundingNotes().AllOff();
    silence.insert(silence.end(), allOff.begin(), allOff.end());
    ASSERT_TRUE(WaitForArrivals(before + silence.size()));
    EXPECT_EQ(Bytes(before), silence);
    const auto arrivals = Recorder->Arrivals();
    const auto took = static_cast<std::int32_t>(arrivals.back().Frame - pausedAt);
    EXPECT_LE(Ms(took), 50.0) << "the last of the silencing, after the pause";
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_ABORTED);
    Service().Close(id);
}

TEST_F(JackPortService, TwoThousandControllersAtTheFirstTickAllArriveInOrder) {
    Smf::Track tempo;
    tempo.Tempo(0, 500000).End(480);
    Smf::Track setup;
    Messages controllers;
    for (int i = 0; i < 2000; ++i) {
        const int channel = i % 16;
        const int control = i / 16 % 120;
        setup.Control(0, channel, control, i % 128);
        controllers.push_back({static_cast<unsigned char>(0xB0 | channel),
                               static_cast<unsigned char>(control),
                               static_cast<unsigned char>(i % 128)});
    }
    setup.NoteOn(480, 0, 60).End(0);
    NoticeRecorder window;
    const MciDeviceId id = OpenSong("setup.mid", Smf::File({tempo, setup}));
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(1, 30000));
    const std::size_t cleanStart = MidiOut::PortCleanStart().size();
    ASSERT_TRUE(WaitForArrivals(cleanStart + controllers.size() + 1));
    const Messages got = Bytes(cleanStart);
    ASSERT_GE(got.size(), controllers.size() + 1);
    EXPECT_EQ(Messages(got.begin(), got.begin() + 2000), controllers);
    EXPECT_EQ(got[2000], (Message{0x90, 60, 100}));
    Service().Close(id);
}

TEST_F(JackPortService, TheSecondSongFindsTheCleanStartAndTheResetFileBeforeItAndTheModuleSettled) {
    WatchHandOver();
    NoticeRecorder window;
    const MciDeviceId first = OpenSong("first.mid", Smf::Song(1, 1));
    ASSERT_EQ(Service().Play(first, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(1));
    ASSERT_EQ(Service().Close(first), MCIERR_NONE);
    ASSERT_TRUE(WaitUntil([] { return Service().PortWaiting() == 0; }));
    ASSERT_TRUE(WaitForArrivals(Arrived()));
    const std::size_t before = Arrived();
    const std::size_t handedBefore = Handed.Times().size();

    MidiOutHandle output = 0;
    ASSERT_EQ(Service().OpenMidiOutput(output), MCIERR_NONE);
    ASSERT_EQ(Service().ResetMidiOutput(output), MCIERR_NONE);
    const std::string reset = ResetFiles::GsReset();
    ASSERT_EQ(Service().SendMidiOutputSysEx(output, reset.data(), reset.size()), MCIERR_NONE);
    ASSERT_EQ(Service().CloseMidiOutput(output), MCIERR_NONE);
    const MciDeviceId second = OpenSong("second.mid", Smf::Song(1, 1));
    ASSERT_EQ(Service().Play(second, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(2));
    const Messages cleanStart = MidiOut::PortCleanStart();
    ASSERT_TRUE(WaitForArrivals(before + cleanStart.size() + 2));
    Messages expected = cleanStart;
    expected.push_back(Of(reset));
    expected.push_back({0xC0, 0}); // the song's first event
    const Messages got = Bytes(before);
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(Messages(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
    // Read where the messages are handed to the port: the test's server, without real-time
    // priority, may run the reset's cycle late and the next ones back to back.
    const std::vector<double> handed = Handed.Times();
    const std::size_t resetAt = handedBefore + cleanStart.size();
    ASSERT_GT(handed.size(), resetAt + 1);
    EXPECT_GE((handed[resetAt + 1] - handed[resetAt]) * 1000.0, 49.0)
        << "the module's settle time after the GS Reset";
    Service().Close(second);
}

// A song moved before it plays: the port receives the compact state at the new place after its
// clean start, then the song from there, and nothing of before it.
TEST_F(JackPortService, AMovedSongSendsTheCompactStateThenTheSongFromThere) {
    const std::string smf = MovedSong();
    const int target = 480 * 5; // 2.5 s
    Messages state;
    for (const std::string& message :
         Midi::ChaseMessages(Midi::Chase(smf).At(target, Midi::ChaseTick::Through)))
        state.push_back(Of(message));
    ASSERT_FALSE(state.empty());

    NoticeRecorder window;
    const MciDeviceId id = OpenSong("moved.mid", smf);
    ASSERT_EQ(Service().Seek(id, 2'500'000), MCIERR_NONE);
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(1, 30000));
    EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_SUCCESSFUL);
    const Messages cleanStart = MidiOut::PortCleanStart();
    const Messages allOff = MidiOut::SoundingNotes().AllOff();
    Messages expected = cleanStart; // at the open
    for (const Messages& part :
         {allOff, cleanStart, state, Messages{{0x90, 62, 100}, {0x80, 62, 0}}, allOff})
        expected.insert(expected.end(), part.begin(), part.end());
    ASSERT_TRUE(WaitForArrivals(expected.size()));
    EXPECT_EQ(Bytes(), expected);
    Service().Close(id);
}

TEST_F(JackPortService, AServerKilledMidSongStopsItWithAMessageNamingThePort) {
    NoticeRecorder window;
    const std::string port = Recorder->PortName();
    const MciDeviceId id = OpenSong("long.mid", Smf::Song(240, 2));
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(WaitForArrivals(MidiOut::PortCleanStart().size() + 4));
    Server.Kill();
    ASSERT_TRUE(window.WaitForNotices(1, 10000)) << "the song stops";
    EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_FAILURE);
    EXPECT_EQ(Service().PlayError(id), MCIERR_MIDI_PORT);
    char text[MciErrorTextLength];
    Service().GetErrorText(MCIERR_MIDI_PORT, text, sizeof text);
    EXPECT_EQ(std::string(text), std::string(MidiPortTexts::Gone) + port);
    Recorder.reset();

    // Played again with no server: it says so.
    EXPECT_EQ(Service().Play(id, &window), MCIERR_MIDI_PORT);
    Service().GetErrorText(MCIERR_MIDI_PORT, text, sizeof text);
    EXPECT_EQ(std::string(text), std::string(MidiPortTexts::NoSystem) + port);
    window.Linger(100);
    EXPECT_EQ(window.Notices.size(), 1u);

    // The server and the module back: the next play finds the port again.
    const std::string error = Server.Start(48000, 64);
    ASSERT_TRUE(error.empty()) << error;
    Recorder = std::make_unique<JackMidiRecorder>("sonavert-module");
    ASSERT_TRUE(Recorder->Error().empty()) << Recorder->Error();
    ASSERT_EQ(Recorder->PortName(), port);
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(WaitForArrivals(1));
    ASSERT_EQ(Service().Close(id), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(2));
    EXPECT_EQ(window.Notices[1].Code, MCI_NOTIFY_ABORTED);
}

} // namespace
