// The sequencer service playing through a MIDI port: the settings name the port, and a
// recording port stands in for it (no MIDI system needed). The player times the song on the
// silent output; what the port is sent is the song's events, whole, and the silencing and clean
// start around them.
#include "platform/mci/port_clean_start.h"
#include "platform/mci/sounding_notes.h"
#include "res/midi_port_texts.h"

#include "moved_song.h"
#include "recording_midi_port.h"
#include "reset_files.h"
#include "service_fixture.h"
#include "wait_until.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Message = std::vector<unsigned char>;
using Messages = std::vector<Message>;

// The service owns the port it opens; the test keeps the recording one and lends it.
class LentPort : public MidiOut::MidiPort {
public:
    explicit LentPort(RecordingMidiPort& port) : Port(port) {}
    std::vector<std::string> Ports() override { return Port.Ports(); }
    MidiOut::PortResult Open(const std::string& name) override { return Port.Open(name); }
    MidiOut::PortResult Send(std::span<const unsigned char> message) override {
        return Port.Send(message);
    }
    void Close() override { Port.Close(); }
    bool IsOpen() const override { return Port.IsOpen(); }
    bool Gone() override { return Port.Gone(); }

private:
    RecordingMidiPort& Port;
};

Messages Join(std::initializer_list<Messages> parts) {
    Messages out;
    for (const Messages& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Message Of(const std::string& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Every channel silenced when no note sounds: pedal up, CC123, CC120.
Messages QuietAllOff() {
    return MidiOut::SoundingNotes().AllOff();
}

class PortService : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        UsePort("Test Module");
    }
    void TearDown() override {
        Service().Shutdown();
        Service().SetPortOpener(MidiOut::OpenSystemPort);
        WriteSettings("alsa", "null", "");
    }

    void UsePort(const std::string& name) {
        RegistryKey key;
        ASSERT_TRUE(key.Open(SequencerSettingsKeyPath));
        key.WriteText("MidiOut", name);
        ASSERT_TRUE(key.Close());
        Service().SetPortOpener([this](const std::string& wanted, MidiOut::PortResult& result) {
            auto port = std::make_unique<LentPort>(Module);
            result = port->Open(wanted);
            return result.Ok() ? std::unique_ptr<MidiOut::MidiPort>(std::move(port)) : nullptr;
        });
    }

    Messages Sent() const { return Module.Bytes(); }
    // Waits until the port has been sent everything the service holds for it.
    bool WaitUntilSent() {
        return WaitUntil([] { return Service().PortWaiting() == 0; });
    }

    RecordingMidiPort Module{{"Test Module"}};
};

// Notes, controllers, a program, pressure, a bend, running status and System Exclusive
// messages, on two tracks, each event a few ticks from the
// next so that the order the player meets them in is the song's own.
std::string EverySortOfEvent() {
    Smf::Track tempo;
    tempo.Tempo(0, 500000).End(100);
    Smf::Track one;
    one.Program(0, 0, 5).Control(0, 0, 7, 90).NoteOn(0, 0, 60, 100);
    one.Event(25, Smf::Bytes({62, 90})); // running status: a note-on
    one.Event(10, Smf::Bytes({0xE0, 0x00, 0x50}));
    one.Event(15, Smf::Bytes({0xD0, 0x40}));
    one.Event(5, Smf::Bytes({0xA0, 60, 0x20}));
    one.NoteOff(45, 0, 60).NoteOff(0, 0, 62).End(0);
    Smf::Track two;
    two.Event(20, ResetFiles::F0Event(ResetFiles::GsReset()));
    two.Event(10, ResetFiles::F0Event(ResetFiles::XgSystemOn()));
    two.NoteOn(15, 1, 64, 100).NoteOff(15, 1, 64).End(0);
    return Smf::File({tempo, one, two});
}

Messages EverySortOfEventSent() {
    return {
        {0xC0, 5},          {0xB0, 7, 90},
        {0x90, 60, 100},    Of(ResetFiles::GsReset()),
        {0x90, 62, 90},     Of(ResetFiles::XgSystemOn()),
        {0xE0, 0x00, 0x50}, {0x91, 64, 100},
        {0xD0, 0x40},       {0xA0, 60, 0x20},
        {0x81, 64, 0},      {0x80, 60, 0},
        {0x80, 62, 0},
    };
}

TEST_F(PortService, ASongGoesToThePortWholeAfterItsCleanStartAndEndsSilencedWithItsNotice) {
    NoticeRecorder window;
    const MciDeviceId id = OpenSong("every.mid", EverySortOfEvent());
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_SUCCESSFUL);
    ASSERT_TRUE(WaitUntilSent());
    EXPECT_EQ(Sent(), Join({MidiOut::PortCleanStart(), EverySortOfEventSent(), QuietAllOff()}));
    EXPECT_EQ(Service().Engine().AudioDriverName(), "none") << "the silent output clocks it";
    EXPECT_EQ(Service().Close(id), MCIERR_NONE);
}

TEST_F(PortService, PauseCloseAndTheSongsEndLeaveNoNoteSoundingAtThePort) {
    // Held notes on two channels, the pedal down on one; the song goes on for a minute.
    Smf::Track tempo;
    tempo.Tempo(0, 500000).End(480 * 120);
    Smf::Track notes;
    notes.Control(0, 3, 64, 127).NoteOn(0, 0, 60).NoteOn(0, 3, 64).NoteOn(10, 3, 67);
    notes.NoteOff(480 * 119, 0, 60).End(0);
    const Messages heldOff =
        Join({{{0x80, 60, 64}, {0x83, 64, 64}, {0x83, 67, 64}}, QuietAllOff()});
    enum class Stop { Pause, Close };
    for (const Stop stop : {Stop::Pause, Stop::Close}) {
        SCOPED_TRACE(stop == Stop::Pause ? "pause" : "close");
        Module.Forget();
        NoticeRecorder window;
        const MciDeviceId id = OpenSong("held.mid", Smf::File({tempo, notes}));
        ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
        const std::size_t cleanStart = MidiOut::PortCleanStart().size();
        ASSERT_TRUE(WaitUntil([&] { return Module.Count() >= cleanStart + 4; }));
        if (stop == Stop::Pause)
            ASSERT_EQ(Service().Pause(id), MCIERR_NONE);
        else
            ASSERT_EQ(Service().Close(id), MCIERR_NONE);
        ASSERT_TRUE(WaitUntilSent());
        const Messages sent = Sent();
        ASSERT_EQ(sent.size(), cleanStart + 4 + heldOff.size());
        EXPECT_EQ(Messages(sent.end() - static_cast<std::ptrdiff_t>(heldOff.size()), sent.end()),
                  heldOff);
        ASSERT_TRUE(window.WaitForNotices(1));
        EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_ABORTED);
        if (stop == Stop::Pause) {
            // Played on, the song goes on where it was: no note again, and not the player's
            // own silencing at its stop, which came from us already.
            Module.Forget();
            ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
            window.Linger(300);
            EXPECT_TRUE(Sent().empty()) << ::testing::PrintToString(Sent());
            ASSERT_EQ(Service().Close(id), MCIERR_NONE);
            ASSERT_TRUE(WaitUntilSent());
            EXPECT_EQ(Sent(), QuietAllOff()) << "nothing sounded since the pause";
        }
    }
    // A song that ends on a held note: note-off for it at the end.
    Module.Forget();
    Smf::Track shortTempo;
    shortTempo.Tempo(0, 500000).End(200);
    Smf::Track held;
    held.NoteOn(0, 2, 50).End(200);
    NoticeRecorder window;
    const MciDeviceId id = OpenSong("ends-held.mid", Smf::File({shortTempo, held}));
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_SUCCESSFUL);
    ASSERT_TRUE(WaitUntilSent());
    EXPECT_EQ(Sent(),
              Join({MidiOut::PortCleanStart(), {{0x92, 50, 100}, {0x82, 50, 64}}, QuietAllOff()}));
    Service().Close(id);
}

TEST_F(PortService, APauseInABusyPassageLosesNoControllerAndSoundsEachNoteOnceAtMost) {
    // A controller every 4 ticks (about 4 ms) and a short note every 48 ticks, for 3 s: at any
    // moment of a pause some of them are worked out ahead and not yet sent.
    Smf::Track tempo;
    tempo.Tempo(0, 500000).End(480 * 6);
    Smf::Track busy;
    Messages controllers;
    int noteOns = 0;
    for (int step = 0; step < 720; ++step) {
        const int value = step % 128;
        busy.Control(step == 0 ? 0 : 4, 0, 7, value);
        controllers.push_back({0xB0, 7, static_cast<unsigned char>(value)});
        if (step % 12 == 0) {
            busy.NoteOn(0, 1, 40 + step / 12 % 40).NoteOff(0, 1, 40 + step / 12 % 40);
            ++noteOns;
        }
    }
    busy.End(0);
    NoticeRecorder window;
    const MciDeviceId id = OpenSong("busy.mid", Smf::File({tempo, busy}));
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    for (const int ms : {700, 600, 450}) {
        window.Linger(ms);
        ASSERT_EQ(Service().Pause(id), MCIERR_NONE);
        window.Linger(100);
        ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    }
    ASSERT_TRUE(WaitUntil([&] {
        return !window.Notices.empty() && window.Notices.back().Code == MCI_NOTIFY_SUCCESSFUL;
    }));
    ASSERT_TRUE(WaitUntilSent());
    Messages volumes;
    std::vector<int> struck(128, 0);
    MidiOut::SoundingNotes heard;
    const Messages sent = Sent();
    for (std::size_t i = MidiOut::PortCleanStart().size(); i < sent.size(); ++i) {
        const Message& m = sent[i];
        heard.Note(m);
        if (m.size() == 3 && m[0] == 0xB0 && m[1] == 7)
            volumes.push_back(m);
        if (m.size() == 3 && m[0] == 0x91 && m[2] != 0)
            ++struck[m[1]];
    }
    EXPECT_EQ(volumes, controllers) << "every controller once, in the song's order";
    int strikes = 0;
    for (int key = 0; key < 128; ++key)
        strikes += struck[key];
    // A note due just after a pause is not struck only to be cut at once; the rest are.
    EXPECT_LE(strikes, noteOns);
    EXPECT_GE(strikes, noteOns - 3);
    EXPECT_EQ(heard.Count(), 0) << "no note left sounding";
    Service().Close(id);
}

TEST_F(PortService, TwoThousandControllersAtTheFirstTickAllArriveInOrderBeforeTheFirstNote) {
    Smf::Track tempo;
    tempo.Tempo(0, 500000).End(480);
    Smf::Track setup;
    Messages controllers;
    for (int i = 0; i < 2000; ++i) {
        const int channel = i % 16;
        const int control = i / 16 % 120;
        const int value = i % 128;
        setup.Control(0, channel, control, value);
        controllers.push_back({static_cast<unsigned char>(0xB0 | channel),
                               static_cast<unsigned char>(control),
                               static_cast<unsigned char>(value)});
    }
    setup.NoteOn(240, 0, 60).NoteOff(100, 0, 60).End(0);
    NoticeRecorder window;
    const MciDeviceId id = OpenSong("setup.mid", Smf::File({tempo, setup}));
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(1));
    ASSERT_TRUE(WaitUntilSent());
    const Messages sent = Sent();
    const Messages expected = Join(
        {MidiOut::PortCleanStart(), controllers, {{0x90, 60, 100}, {0x80, 60, 0}}, QuietAllOff()});
    ASSERT_EQ(sent.size(), expected.size());
    EXPECT_EQ(sent, expected);
    Service().Close(id);
}

TEST_F(PortService, TheResetFileGoesToThePortAfterItsCleanStartAndTheSongWaitsForTheModule) {
    NoticeRecorder window;
    MciDeviceId first = OpenSong("first.mid", Smf::Song(1, 1));
    ASSERT_EQ(Service().Play(first, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(1));
    ASSERT_EQ(Service().Close(first), MCIERR_NONE);
    ASSERT_TRUE(WaitUntilSent());
    Module.Forget();

    // Between the songs, as the player sends a reset file.
    MidiOutHandle output = 0;
    ASSERT_EQ(Service().OpenMidiOutput(output), MCIERR_NONE);
    ASSERT_EQ(Service().ResetMidiOutput(output), MCIERR_NONE);
    const std::string reset = ResetFiles::GsReset();
    ASSERT_EQ(Service().SendMidiOutputSysEx(output, reset.data(), reset.size()), MCIERR_NONE);
    ASSERT_EQ(Service().CloseMidiOutput(output), MCIERR_NONE);
    const MciDeviceId second = OpenSong("second.mid", Smf::Song(1, 1));
    ASSERT_EQ(Service().Play(second, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(2));
    EXPECT_EQ(window.Notices[1].Code, MCI_NOTIFY_SUCCESSFUL);
    ASSERT_TRUE(WaitUntilSent());

    const std::vector<RecordingMidiPort::Sent> sent = Module.Snapshot();
    const Messages cleanStart = MidiOut::PortCleanStart();
    ASSERT_GT(sent.size(), cleanStart.size() + 2);
    Messages start;
    for (std::size_t i = 0; i < cleanStart.size() + 2; ++i)
        start.push_back(sent[i].Bytes);
    // Smf::Song's one channel: program 0, then its first note.
    EXPECT_EQ(start, Join({cleanStart, {Of(reset), {0xC0, 0}}}));
    const RecordingMidiPort::Sent& resetSent = sent[cleanStart.size()];
    const RecordingMidiPort::Sent& firstEvent = sent[cleanStart.size() + 1];
    EXPECT_GE(firstEvent.At - resetSent.At, std::chrono::milliseconds(49))
        << "the module is given its settle time after the reset";
    Service().Close(second);
}

TEST_F(PortService, APortThatGoesAwayStopsTheSongWithAMessageNamingItAndComesBackAtTheNextPlay) {
    NoticeRecorder window;
    const MciDeviceId id = OpenSong("long.mid", Smf::Song(120, 2));
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(WaitUntil([&] { return Module.Count() > MidiOut::PortCleanStart().size() + 2; }));
    Module.GoAway();
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_FAILURE);
    EXPECT_EQ(Service().PlayError(id), MCIERR_MIDI_PORT);
    char text[MciErrorTextLength];
    Service().GetErrorText(Service().PlayError(id), text, sizeof text);
    EXPECT_EQ(std::string(text), std::string(MidiPortTexts::Gone) + "Test Module");
    window.Linger(200);
    EXPECT_EQ(window.Notices.size(), 1u) << "one notice";

    // Back (plugged in again): the next play opens it afresh and the song goes on.
    const std::size_t before = Module.Count();
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(WaitUntil([&] { return Module.Count() > before + 2; }));
    ASSERT_EQ(Service().Close(id), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(2));
    EXPECT_EQ(window.Notices[1].Code, MCI_NOTIFY_ABORTED);
}

TEST_F(PortService, APortThatIsNotThereIsSaidSoByNameAndNothingPlays) {
    Service().Shutdown();
    UsePort("ＳＣ－８８ Ｐｒｏ 128:0");
    MciDeviceId id = 0;
    const std::string path = WriteSong("song.mid", Smf::Song(2));
    EXPECT_EQ(Service().Open("sequencer", path.c_str(), id), MCIERR_MIDI_PORT);
    char text[MciErrorTextLength];
    EXPECT_TRUE(Service().GetErrorText(MCIERR_MIDI_PORT, text, sizeof text));
    EXPECT_EQ(std::string(text), std::string(MidiPortTexts::NotFound) + "ＳＣ－８８ Ｐｒｏ 128:0");
    EXPECT_TRUE(Module.Messages.empty());
    // No SoundFont is needed for a port; with none installed where the settings point, a song
    // still plays through the port once it is there.
    Service().Shutdown();
    WriteSettings("alsa", "null", Dir.File("no-such.sf2"));
    UsePort("Test Module");
    NoticeRecorder window;
    id = OpenSong("song.mid", Smf::Song(1, 1));
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_SUCCESSFUL);
    Service().Close(id);
}

// A move sends the port what the song set before the new place, after its clean start, and
// then the song from there: none of the notes before it, nor its earlier controllers again.
TEST_F(PortService, AMoveSendsThePortTheSongsStateThenTheSongFromThere) {
    const std::string smf = MovedSong();
    NoticeRecorder window;
    const MciDeviceId id = OpenSong("moved.mid", smf);
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    const std::size_t cleanStart = MidiOut::PortCleanStart().size();
    ASSERT_TRUE(WaitUntil([&] { return Module.Count() >= cleanStart + 4; }));
    ASSERT_EQ(Service().Pause(id), MCIERR_NONE);
    ASSERT_TRUE(WaitUntilSent());
    Module.Forget();

    // Paused, moved to 2.5 s: the note at the start is held no more, and the state at 2.5 s
    // comes after the clean start: the GS mode, the program, the volume and the later pan.
    ASSERT_EQ(Service().Seek(id, 2'500'000), MCIERR_NONE);
    ASSERT_TRUE(WaitUntilSent());
    const Messages moved = Sent();
    ASSERT_GT(moved.size(), QuietAllOff().size() + cleanStart);
    EXPECT_EQ(Messages(moved.begin(), moved.begin() + static_cast<std::ptrdiff_t>(
                                                          QuietAllOff().size() + cleanStart)),
              Join({QuietAllOff(), MidiOut::PortCleanStart()}));
    const Messages state(moved.begin() +
                             static_cast<std::ptrdiff_t>(QuietAllOff().size() + cleanStart),
                         moved.end());
    const auto has = [&state](const Message& m) {
        return std::find(state.begin(), state.end(), m) != state.end();
    };
    EXPECT_TRUE(has(Of(ResetFiles::GsReset()))) << ::testing::PrintToString(state);
    EXPECT_TRUE(has({0xC0, 5}));
    EXPECT_TRUE(has({0xB0, 7, 80}));
    EXPECT_TRUE(has({0xB0, 10, 30}));
    EXPECT_FALSE(has({0xB0, 10, 20})) << "the pan the song changed since";
    EXPECT_TRUE(std::none_of(state.begin(), state.end(), [](const Message& m) {
        return (m[0] & 0xF0) == 0x90;
    })) << "no note of before the move";
    // Played on from there: the note at 3 s, then the song's end; nothing of before it.
    Module.Forget();
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(2));
    EXPECT_EQ(window.Notices.back().Code, MCI_NOTIFY_SUCCESSFUL);
    ASSERT_TRUE(WaitUntilSent());
    EXPECT_EQ(Sent(), Join({{{0x90, 62, 100}, {0x80, 62, 0}}, QuietAllOff()}));
    Service().Close(id);
}

// A move onto the very time of a note strikes it at the port; a move into it, a millisecond
// later, does not: it was struck before the new place (and the module was silenced since), so
// only its end comes.
TEST_F(PortService, AMoveOntoANotesTimeStrikesItAndOneIntoItDoesNot) {
    struct Case {
        std::int64_t To;
        Messages Then;
    } cases[] = {{3'000'000, {{0x90, 62, 100}, {0x80, 62, 0}}}, {3'001'000, {{0x80, 62, 0}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.To);
        NoticeRecorder window;
        const MciDeviceId id = OpenSong("moved.mid", MovedSong());
        ASSERT_EQ(Service().Seek(id, c.To), MCIERR_NONE);
        ASSERT_TRUE(WaitUntilSent());
        Module.Forget();
        ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
        ASSERT_TRUE(window.WaitForNotices(1));
        EXPECT_EQ(window.Notices.back().Code, MCI_NOTIFY_SUCCESSFUL);
        ASSERT_TRUE(WaitUntilSent());
        const Messages sent = Sent();
        ASSERT_GE(sent.size(), QuietAllOff().size());
        EXPECT_EQ(
            Messages(sent.begin(), sent.end() - static_cast<std::ptrdiff_t>(QuietAllOff().size())),
            c.Then);
        Service().Close(id);
    }
}

// The settings sheet choosing another output between songs: the port is let go, and the next
// song plays through the synthesiser, which sounds again.
TEST_F(PortService, ChoosingTheSynthesiserBetweenSongsLetsThePortGo) {
    NoticeRecorder window;
    MciDeviceId id = OpenSong("first.mid", Smf::Song(1, 1));
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(1));
    ASSERT_TRUE(WaitUntilSent());
    ASSERT_EQ(Service().Close(id), MCIERR_NONE);
    ASSERT_TRUE(Module.IsOpen());
    EXPECT_EQ(Service().Engine().AudioDriverName(), "none");

    SequencerSettings synthesiser = SequencerSettings::Read(SequencerSettingsKeyPath);
    synthesiser.MidiOut.clear();
    synthesiser.AudioDriver = "alsa";
    synthesiser.AudioDevice = "null";
    // As the sheet does: handed to the service, then stored.
    ASSERT_EQ(Service().ChangeSoundSource(synthesiser), MCIERR_NONE);
    ASSERT_TRUE(synthesiser.Write(SequencerSettingsKeyPath));
    EXPECT_FALSE(Module.IsOpen()) << "the port let go at once, nothing playing";
    Module.Forget();
    RenderMeter meter(Service().Engine());
    id = OpenSong("second.mid", Smf::Song(1, 1));
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(2));
    EXPECT_EQ(window.Notices.back().Code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(Service().Engine().AudioDriverName(), "alsa");
    EXPECT_GT(meter.Peak(0), 0.01f) << "the synthesiser sounded";
    EXPECT_TRUE(Sent().empty()) << "nothing more for the port";
    Service().Close(id);
}

// The silent output: the built-in synthesiser plays in real time, to nowhere.
TEST_F(ServiceTest, TheSilentOutputPlaysTheSynthesiserInRealTime) {
    WriteSettings("none", "", "");
    Service().Shutdown();
    NoticeRecorder window;
    // Four beats at 120 a minute: two seconds.
    const MciDeviceId id = OpenSong("two-seconds.mid", Smf::Song(4, 2));
    RenderMeter meter(Service().Engine());
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(1));
    const qint64 took = clock.elapsed();
    EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(Service().Engine().AudioDriverName(), "none");
    EXPECT_GT(meter.Peak(0), 0.01f) << "the synthesiser sounded";
    // Paced as a sound card would be: a two-second song does not race past.
    EXPECT_GE(took, 1500) << "ms";
    Service().Close(id);
}

} // namespace
