// The reset between songs through the real player: with the reset on, the reset file's
// messages go out after the output reset and before each song; a file that cannot be used
// lets every song play and is told once a run; on real FluidSynth the file acts.
#include "player_fixture.h"
#include "render_meter.h"
#include "reset_files.h"
#include "sample_recorder.h"

#include "platform/mci/fluid_mci_service.h"
#include "platform/mci/sequencer_settings.h"
#include "platform/registry/registry_key.h"

#include <QApplication>
#include <QMessageBox>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Ids = TSonavertDlgClient;
// Also used as a length: passed as a number of samples it means one second, and half of it half a
// second.
constexpr std::int64_t SampleRate = 44100;

class ResetBetweenSongsTest : public PlayerTest {
protected:
    // Called before Start(), so the player finds both values. The path is stored even with the
    // reset off, so that the switch alone decides whether the file is sent.
    void UseResetFile(const std::string& path, bool on = true) {
        StoreNumber("ResetMode", on ? 1 : 0);
        MReg reg(SettingsKeyPath);
        reg.WriteText("ResetFile", path.c_str());
    }

    // The output calls since the last look, and each song's open as "song N".
    std::vector<std::string> OutputAndSongs() {
        // Take() also empties the service's record, so each call of this method covers only what
        // happened since the one before.
        std::vector<std::string> seen;
        for (const std::string& call : Service.Take()) {
            // rfind with position 0 tests whether the text starts with the prefix. The song's
            // number is the fifth character from the end, just before ".mid", so only the digits 0
            // to 9 can be told apart.
            if (call.rfind("midiOut", 0) == 0)
                seen.push_back(call);
            else if (call.rfind("open sequencer ", 0) == 0)
                seen.push_back("song " + call.substr(call.size() - 5, 1));
        }
        return seen;
    }
};

TEST_F(ResetBetweenSongsTest, TheFilesMessagesFollowTheResetBeforeEverySong) {
    const std::string file = Dir.File("gs reset.syx");
    WriteBytes(file, ResetFiles::Raw({ResetFiles::GsReset(), ResetFiles::RhythmOnChannel1()}));
    // The first three calls are the output reset, the other four the file, sent through an output
    // opened anew, one call for each message. The output is closed again before the song opens.
    const std::vector<std::string> beforeASong = {
        "midiOutOpen",
        "midiOutReset 3",
        "midiOutClose 3",
        "midiOutOpen",
        "midiOutLongMsg 3 F0 41 10 42 12 40 00 7F 00 41 F7",
        "midiOutLongMsg 3 F0 41 10 42 12 40 11 15 02 18 F7",
        "midiOutClose 3",
    };
    MakeList(3);
    UseResetFile(file);
    Start();
    // Works on a copy, so the shared list stays without a song line and can be used for every
    // check.
    const auto before = [&](int song) {
        std::vector<std::string> calls = beforeASong;
        calls.push_back("song " + std::to_string(song));
        return calls;
    };
    Press(Ids::IdPlay);
    EXPECT_EQ(OutputAndSongs(), before(0));
    Notify(); // the end of a song
    EXPECT_EQ(OutputAndSongs(), before(1));
    // Moving by hand must bring the same calls as the end of a song, so Previous and Next are
    // tried as well.
    Press(Ids::IdPrev);
    EXPECT_EQ(OutputAndSongs(), before(0));
    Press(Ids::IdNext);
    EXPECT_EQ(OutputAndSongs(), before(1));
    EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(ResetBetweenSongsTest, WithTheResetOffTheFileIsNotSent) {
    const std::string file = Dir.File("gs reset.syx");
    WriteBytes(file, ResetFiles::GsReset());
    MakeList(2);
    UseResetFile(file, false);
    Start();
    Press(Ids::IdPlay);
    Notify();
    // The whole list is compared: with the reset off, even the plain output reset is missing, not
    // just the file's messages.
    EXPECT_EQ(OutputAndSongs(), (std::vector<std::string>{"song 0", "song 1"}));
}

TEST_F(ResetBetweenSongsTest, ABrokenFileLetsEverySongPlayAndIsToldOnceARun) {
    // A good message is the base of two bad files: its first 7 bytes lack the closing F7, and
    // followed by 1 MiB of zeros it starts correctly, so only the size can be the reason for
    // refusing it.
    const std::string reset = ResetFiles::GsReset();
    const struct {
        const char* Name;
        std::string Bytes; // none: the file is missing
        bool Exists;
        const char* Reason;
    } cases[] = {
        {"missing", "", false, "ファイルが見つかりません"},
        {"empty", "", true, "MIDI ファイルでも SysEx ファイルでもないか、ファイルが壊れています"},
        {"text", "GS Reset: F0 41 10 42 12 40 00 7F 00 41 F7\n", true,
         "MIDI ファイルでも SysEx ファイルでもないか、ファイルが壊れています"},
        {"truncated", reset.substr(0, 7), true,
         "MIDI ファイルでも SysEx ファイルでもないか、ファイルが壊れています"},
        {"1 MiB", reset + std::string(1024 * 1024, '\0'), true,
         "ファイルが大きすぎます（64 KiB まで）"},
    };
    // In normal order ten songs just last for ten plays; in random order a list of three must
    // repeat songs, and a repeat must not bring the warning back.
    for (bool random : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (random ? ", random" : ", normal"));
            const std::string file = Dir.File(std::string("リセット ") + c.Name + ".syx");
            // For "missing" nothing is written, so the path stored in the settings leads nowhere.
            if (c.Exists)
                WriteBytes(file, c.Bytes);
            MakeList(random ? 3 : 10);
            StoreNumber("Mode", random ? 1 : 0);
            UseResetFile(file);
            Start();
            Press(Ids::IdPlay);
            // Play starts the first song and nine notifications start the others, which makes ten.
            for (int song = 1; song < 10; ++song)
                Notify();
            // The record is taken once and counted three times below, since a second Take() would
            // find it empty.
            const std::vector<std::string> calls = Service.Take();
            EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                    [](const std::string& call) {
                                        return call.rfind("open sequencer", 0) == 0;
                                    }),
                      10)
                << "ten songs played";
            // The output reset does not depend on the file: it goes out before every song even
            // when the file is refused.
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "midiOutReset 3"), 10);
            EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                    [](const std::string& call) {
                                        return call.rfind("midiOutLongMsg", 0) == 0;
                                    }),
                      0);
            EXPECT_TRUE(Player().Midi->IsOpen);
            // An assertion that stops the test, because the lines below read the first box and
            // must not do so when there is none.
            ASSERT_EQ(Boxes.Shown.size(), 1u) << "one warning a run";
            EXPECT_EQ(Boxes.Shown[0].Text, std::string("リセットファイルを使えません（") +
                                               c.Reason + "）\n" + file +
                                               "\n曲はリセットファイルを送らずに演奏します");
            EXPECT_EQ(Boxes.Shown[0].Style, MB_ICONWARNING);
            // Emptied so that the next case counts only its own warning. The new set-up begins
            // another run, the span in which the warning may come once.
            Boxes.Shown.clear();
            TearDown();
            SetUp();
        }
    }
}

// The rendered level of each 50 ms window of the left channel, in dB, from the song's first
// sound on.
std::vector<double> NoteLevels(SampleRecorder& recorder, std::int64_t from, std::int64_t count) {
    std::vector<float> samples = recorder.Samples(0, from, count);
    // Skips the silence before the note, so that window 0 is the attack however late the sound
    // begins. If there is no sound at all, no window is left and the result is empty.
    std::size_t first = 0;
    while (first < samples.size() && std::fabs(samples[first]) < 1e-4f)
        ++first;
    std::vector<double> levels;
    // 50 ms at 44100 samples a second is 2205 samples. A last window that is not full is dropped,
    // so one second gives at most 20.
    const std::size_t window = 2205;
    for (std::size_t start = first; start + window <= samples.size(); start += window) {
        double sum = 0;
        for (std::size_t i = start; i < start + window; ++i)
            sum += double{samples[i]} * samples[i];
        // The mean of the squares is the window's power. The lower bound of 1e-15, which is -150
        // dB, keeps the logarithm of a fully silent window finite.
        levels.push_back(10.0 * std::log10(std::max(sum / window, 1e-15)));
    }
    return levels;
}

// On the real synthesiser: "use channel 1 for rhythm" in the reset file turns song B's piano
// note on channel 1 into a short drum hit, from a .syx and from a .mid alike; with the reset
// off the file is not sent and the note is the piano's, held.
TEST(ResetFileOnTheSynthesiser, ARhythmPartMessageMakesChannel1ADrum) {
    {
        // ALSA's "null" device discards the sound, so no sound card is needed. The key is closed
        // at the end of the block, before the synthesiser is started with these settings.
        RegistryKey key;
        ASSERT_TRUE(key.Open(SequencerSettingsKeyPath));
        key.WriteText("AudioDriver", "alsa");
        key.WriteText("AudioDevice", "null");
    }
    TempDir dir;
    const std::string syx = dir.File("rhythm.syx");
    const std::string mid = dir.File("rhythm.mid");
    WriteBytes(syx, ResetFiles::Raw({ResetFiles::GsReset(), ResetFiles::RhythmOnChannel1()}));
    WriteBytes(mid, ResetFiles::Smf0({ResetFiles::GsReset(), ResetFiles::RhythmOnChannel1()}));
    Smf::Track track;
    // 1152 ticks in 1.2 s is 960 a second. The note outlasts the one second that is measured, so a
    // fall in level comes from the instrument and not from the note's end.
    track.NoteOn(0, 0, 60, 110).NoteOff(1152, 0, 60).End(0); // 1.2 s
    const std::string song = dir.File("b.mid");
    WriteBytes(song, Smf::File({track}));
    PlayListData list;
    list.Add(song.c_str());
    // Save() writes to the path in FileName, so this is filled in first; the player is later
    // started with the same path.
    std::strcpy(list.FileName, dir.File("b.mdd").c_str());
    ASSERT_TRUE(list.Save());
    const struct {
        const char* Name;
        std::string File;
        bool On;
        bool Drum;
    } cases[] = {
        {".syx", syx, true, true},
        {".mid", mid, true, true},
        {"reset off", syx, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case begins with a new synthesiser. Otherwise channel 1 could still be a drum from
        // the case before, and "reset off" would measure the wrong instrument.
        FluidMciService::Instance().Shutdown();
        RecordedBoxes boxes;
        {
            MReg reg(SettingsKeyPath);
            reg.WriteNumber("ResetMode", c.On ? 1 : 0);
            reg.WriteText("ResetFile", c.File.c_str());
        }
        std::strcpy(StartListName, list.FileName);
        // The recorder is attached to the engine after the shutdown and before the player exists,
        // so it is there before the first note.
        SampleRecorder recorder(FluidMciService::Instance().Engine());
        TSonavertApp app(
            [] { return std::make_unique<TSonavertDlgClient>(nullptr, FluidService); });
        app.InitMainWindow();
        ASSERT_TRUE(app.GetMainWindow()->Create());
        auto* frame = static_cast<TSDIDecFrame*>(app.GetMainWindow());
        auto* player = static_cast<TSonavertDlgClient*>(frame->GetClientWindow());
        // click() runs the player's handler before it returns, so the next line can already ask
        // whether the song is open.
        static_cast<QPushButton*>(player->ControlWidget(Ids::IdPlay))->click();
        ASSERT_TRUE(player->Midi->IsOpen);
        const std::int64_t start = recorder.Hold();
        ASSERT_GE(start, 0);
        ASSERT_TRUE(recorder.Advance(SampleRate));
        const std::vector<double> levels = NoteLevels(recorder, start, SampleRate);
        // The check below reads window 14, which starts at 14 x 0.05 = 0.7 s. Asking for 16
        // windows keeps that index valid and still allows about 0.2 s of silence before the note.
        ASSERT_GE(levels.size(), 16u);
        // A drum hit is gone within half a second; the piano still sounds at 0.7 s.
        const double fall = levels[0] - levels[14];
        // The limits leave a gap: a fall between 20 and 30 dB passes as neither instrument, so an
        // unclear sound fails in every case.
        if (c.Drum)
            EXPECT_GT(fall, 30.0);
        else
            EXPECT_LT(fall, 20.0);
        EXPECT_TRUE(boxes.Shown.empty());
        frame->Destroy();
    }
}

// The warning about a reset file that cannot be used is a real box on the screen that holds
// nothing: while it is up, the song sounds in the output and the player answers.
TEST(ResetFileOnTheSynthesiser, TheWarningBoxIsUpWhileTheSongSounds) {
    {
        RegistryKey key;
        ASSERT_TRUE(key.Open(SequencerSettingsKeyPath));
        key.WriteText("AudioDriver", "alsa");
        key.WriteText("AudioDevice", "null");
    }
    TempDir dir;
    Smf::Track track;
    track.NoteOn(0, 0, 60, 110).NoteOff(1920, 0, 60).End(0); // 2 s
    const std::string song = dir.File("a.mid");
    WriteBytes(song, Smf::File({track}));
    PlayListData list;
    list.Add(song.c_str());
    std::strcpy(list.FileName, dir.File("a.mdd").c_str());
    ASSERT_TRUE(list.Save());
    {
        MReg reg(SettingsKeyPath);
        reg.WriteNumber("ResetMode", 1);
        // This file is never created, so the player has to refuse it when the first song starts.
        reg.WriteText("ResetFile", dir.File("なし.syx").c_str());
    }
    std::strcpy(StartListName, list.FileName);
    FluidMciService::Instance().Shutdown();
    // The meter needs the engine that the player will use, so it is made after the shutdown has
    // ended the old one.
    RenderMeter meter(FluidMciService::Instance().Engine(), 0);
    TSonavertApp app([] { return std::make_unique<TSonavertDlgClient>(nullptr, FluidService); });
    app.InitMainWindow();
    ASSERT_TRUE(app.GetMainWindow()->Create());
    app.GetMainWindow()->ShowWindow(SW_SHOWNORMAL);
    auto* frame = static_cast<TSDIDecFrame*>(app.GetMainWindow());
    auto* player = static_cast<TSonavertDlgClient*>(frame->GetClientWindow());
    static_cast<QPushButton*>(player->ControlWidget(Ids::IdPlay))->click();
    // A box that ran its own loop would keep click() from returning until it was answered, so
    // coming this far with the song open shows that it does not wait.
    ASSERT_TRUE(player->Midi->IsOpen) << "the song started before anyone answered";
    QMessageBox* box = nullptr;
    // The box is looked for among all top-level windows because it is not modal, so
    // activeModalWidget() could not find it.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<QMessageBox*>(widget); found && found->isVisible())
            box = found;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->text().indexOf(QString::fromUtf8("曲はリセットファイルを送らずに演奏します")),
              -1);
    // With no modal widget, Qt blocks input to none of the windows, so the player can still be
    // used.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Half a second of sound is rendered with the box still open, and the peak is read from it.
    ASSERT_TRUE(meter.Advance(SampleRate / 2));
    EXPECT_TRUE(box->isVisible());
    EXPECT_GT(meter.Peak(0), 0.01f) << "the song sounds while the box is up";
    EXPECT_TRUE(player->Midi->IsOpen);
    box->close();
    frame->Destroy();
}

} // namespace
