// The whole player through a sound server of the test's own, as on a desktop (PulseAudio, and
// PipeWire with its PulseAudio service): the server killed mid-song stops the song and says why,
// the buttons still answer, and the server started again plays the next Play, in the same player; a
// server that hangs holds no button.
#include "app/t_sdi_dec_frame.h"
#include "app/t_sonavert_app.h"
#include "files.h"
#include "fluid_service.h"
#include "platform/mci/sequencer_settings.h"
#include "platform/registry/registry_key.h"
#include "player/t_sonavert_dlg_client.h"
#include "recorded_boxes.h"
#include "res/mci_texts.h"
#include "res/texts.h"
#include "sequencer/t_midi.h"
#include "smf_builder.h"
#include "sound_server.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// The waits handle the player's events 20 ms at a time at the most.
constexpr EventPace PlayerPace{.SliceMs = 20};

// Runs each test against both kinds of server, with a real synthesizer behind the player. SetUp
// starts the server before the player, and TearDown takes the player down while the server still
// exists.
class PlayerThroughSoundServer : public testing::TestWithParam<SoundServer::Kind> {
protected:
    void SetUp() override {
        RegistryKey key;
        ASSERT_TRUE(key.Open(SequencerSettingsKeyPath));
        key.WriteText("AudioDriver", ""); // the desktop's order: the sound server first
        ASSERT_TRUE(key.Close());
        ASSERT_TRUE(Server.Start()) << Server.Error();
        PlayListData list;
        WriteBytes(Dir.File("曲.mid"), Smf::Song(240, 3));
        list.Add(Dir.File("曲.mid").c_str());
        std::strcpy(list.FileName, Dir.File("list.mdd").c_str());
        ASSERT_TRUE(list.Save());
        // Named before the application is made, so that the player comes up with this list.
        std::strcpy(StartListName, list.FileName);
        App = std::make_unique<TSonavertApp>(
            [] { return std::make_unique<TSonavertDlgClient>(nullptr, FluidService); });
        App->InitMainWindow();
        ASSERT_TRUE(App->GetMainWindow()->Create());
        Frame = static_cast<TSDIDecFrame*>(App->GetMainWindow());
        Player = static_cast<TSonavertDlgClient*>(Frame->GetClientWindow());
    }
    void TearDown() override {
        // Thawed first, since a test that failed halfway may leave the server frozen, and closing
        // the player's sound could then wait on it. The checks on App are needed because
        // googletest runs TearDown even when an assertion in SetUp failed.
        Server.Thaw();
        if (App && App->GetMainWindow())
            App->GetMainWindow()->Destroy();
        App.reset();
    }

    QPushButton* Button(int id) { return static_cast<QPushButton*>(Player->ControlWidget(id)); }

    // Presses the button and answers how long the press took.
    qint64 Press(int id) {
        QElapsedTimer timer;
        timer.start();
        // click() runs the connected handlers before it returns, so the time measured is how long
        // the press kept the user waiting.
        Button(id)->click();
        return timer.elapsed();
    }

    // Tells whether sound really reaches the server: enough frames must be recorded in time, and
    // they must not be silent. The wait keeps handling the player's events.
    bool Heard(int timeoutMs = 10000) {
        const bool recording = Server.StartRecording();
        const bool started =
            recording && WaitUntil([&] { return Server.RecordedFrames() > SoundServer::Rate / 2; },
                                   timeoutMs, PlayerPace);
        std::vector<float> heard = Server.StopRecording();
        float peak = 0;
        for (float sample : heard)
            peak = std::max(peak, std::fabs(sample));
        // Frames alone prove little, as silence is recorded too; one sample has to rise above a
        // hundredth of full scale.
        return started && peak > 0.01f;
    }

    // Declared before App, so it is destroyed after it. Frame and Player are plain pointers to
    // windows reached through App and must not be used once that is gone.
    SoundServer Server{GetParam()};
    RecordedBoxes Boxes;
    TempDir Dir;
    std::unique_ptr<TSonavertApp> App;
    TSDIDecFrame* Frame = nullptr;
    TSonavertDlgClient* Player = nullptr;
};

TEST_P(PlayerThroughSoundServer, KilledMidSongItStopsAndSaysWhyAndPlaysAgainOnceTheServerIsBack) {
    Press(TSonavertDlgClient::IdPlay);
    ASSERT_TRUE(Player->Midi->IsOpen) << (Boxes.Shown.empty() ? "" : Boxes.Shown[0].Text);
    ASSERT_TRUE(Heard());

    Server.Kill();
    QElapsedTimer told;
    told.start();
    // The wait allows 5 seconds but the check after it only 2, so a late message is told apart
    // from one that never comes.
    ASSERT_TRUE(WaitUntil([&] { return !Boxes.Shown.empty(); }, 5000, PlayerPace)) << "a message";
    EXPECT_LT(told.elapsed(), 2000);
    EXPECT_EQ(Boxes.Shown[0].Text, MciTexts::OutputLost);
    EXPECT_FALSE(Player->Midi->IsOpen) << "the song stopped";
    EXPECT_TRUE(Button(TSonavertDlgClient::IdPlay)->isEnabled());
    EXPECT_EQ(std::string(Player->Display.Text), Texts::VersionText);

    ASSERT_TRUE(Server.Start()) << Server.Error();
    Press(TSonavertDlgClient::IdPlay);
    EXPECT_TRUE(Player->Midi->IsOpen) << "played without a new start of the player";
    // Still the one message from the kill: the new Play adds none.
    EXPECT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_TRUE(Heard()) << "through the server started again";
    Press(TSonavertDlgClient::IdStop);
}

TEST_P(PlayerThroughSoundServer, AHangingServerHoldsNoButton) {
    Press(TSonavertDlgClient::IdPlay);
    ASSERT_TRUE(Player->Midi->IsOpen);
    ASSERT_TRUE(Heard());
    Server.Freeze();
    QElapsedTimer frozen;
    frozen.start();
    while (frozen.elapsed() < 3000) {
        // Pause twice pauses and resumes an open song, and Next closes or opens one, so the
        // presses cover the calls that could wait on the server. Each must return within a second.
        for (int id :
             {TSonavertDlgClient::IdPause, TSonavertDlgClient::IdPause, TSonavertDlgClient::IdNext})
            EXPECT_LT(Press(id), 1000) << id << " at " << frozen.elapsed() << " ms";
        // Lets the player handle its events between rounds, as it would between a user's presses.
        Linger(300, PlayerPace);
    }
    Server.Thaw();
    EXPECT_TRUE(Player->Midi->IsOpen);
    EXPECT_TRUE(Heard()) << "playing on once the server answers";
    // A server that hangs is not a server lost: unlike the kill, it brings no message.
    EXPECT_TRUE(Boxes.Shown.empty());
    EXPECT_LT(Press(TSonavertDlgClient::IdStop), 1000);
}

INSTANTIATE_TEST_SUITE_P(Servers, PlayerThroughSoundServer,
                         testing::Values(SoundServer::Kind::PulseAudio,
                                         SoundServer::Kind::PipeWire),
                         [](const testing::TestParamInfo<SoundServer::Kind>& kind) {
                             // Gives the tests readable names in place of the bare index
                             // googletest would use.
                             return kind.param == SoundServer::Kind::PulseAudio
                                        ? std::string("PulseAudio")
                                        : std::string("PipeWire");
                         });

} // namespace
