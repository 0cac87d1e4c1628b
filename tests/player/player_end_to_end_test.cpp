// The whole player on real FluidSynth (the ALSA null device: no sound card needed): a list
// of two short songs plays to its end by itself, and the player stops.
#include "app/t_sdi_dec_frame.h"
#include "app/t_sonavert_app.h"
#include "files.h"
#include "fluid_service.h"
#include "platform/mci/mci_service.h"
#include "platform/mci/sequencer_settings.h"
#include "platform/registry/registry_key.h"
#include "player/t_sonavert_dlg_client.h"
#include "recorded_boxes.h"
#include "res/texts.h"
#include "sequencer/t_midi.h"
#include "smf_builder.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QPushButton>
#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(PlayerEndToEnd, TwoSongsPlayToTheEndByThemselves) {
    {
        RegistryKey key;
        ASSERT_TRUE(key.Open(SequencerSettingsKeyPath));
        key.WriteText("AudioDriver", "alsa");
        key.WriteText("AudioDevice", "null");
    }
    RecordedBoxes boxes;
    TempDir dir;
    PlayListData list;
    for (const char* name : {"one.mid", "two.mid"}) {
        Smf::Track track;
        track.Meta(0, 0x03, name).NoteOn(0, 0, 60).NoteOff(240, 0, 60);
        WriteBytes(dir.File(name), Smf::File({track}));
        list.Add(dir.File(name).c_str());
    }
    std::strcpy(list.FileName, dir.File("two.mdd").c_str());
    ASSERT_TRUE(list.Save());
    std::strcpy(StartListName, list.FileName);

    TSonavertApp app([] { return std::make_unique<TSonavertDlgClient>(nullptr, FluidService); });
    app.InitMainWindow();
    ASSERT_TRUE(app.GetMainWindow()->Create());
    auto* frame = static_cast<TSDIDecFrame*>(app.GetMainWindow());
    auto* player = static_cast<TSonavertDlgClient*>(frame->GetClientWindow());
    auto* play = static_cast<QPushButton*>(player->ControlWidget(TSonavertDlgClient::IdPlay));
    play->click();
    ASSERT_TRUE(player->Midi->IsOpen) << (boxes.Shown.empty() ? "" : boxes.Shown[0].Text);
    // Each song lasts a quarter of a second of audio; give them far longer than that.
    WaitUntil([&] { return !player->Midi->IsOpen && player->History->Count >= 2; }, 20000,
              {.SliceMs = 50});
    EXPECT_EQ(player->History->Count, 2) << "both songs were started";
    EXPECT_FALSE(player->Midi->IsOpen);
    EXPECT_TRUE(play->isEnabled());
    EXPECT_EQ(std::string(player->Display.Text), Texts::VersionText);
    EXPECT_TRUE(boxes.Shown.empty());
    frame->Destroy();
}

} // namespace
