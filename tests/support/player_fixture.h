// The real player window (offscreen) on a recording sequencer service, with scripted message
// boxes: a test presses the real buttons and delivers the device's notices itself.
#pragma once

#include "app/m_reg.h"
#include "app/t_sdi_dec_frame.h"
#include "app/t_sonavert_app.h"
#include "files.h"
#include "fluid_service.h"
#include "platform/mci/mci_notify_event.h"
#include "player/t_sonavert_dlg_client.h"
#include "recorded_boxes.h"
#include "recording_mci_service.h"
#include "sequencer/t_midi.h"
#include "smf_builder.h"
#include "songs/play_list_data.h"

#include <QCoreApplication>
#include <QPushButton>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class PlayerTest : public testing::Test {
protected:
    void SetUp() override {
        SetMciService(&Service);
        StartListName[0] = '\0';
    }

    void TearDown() override {
        if (App && App->GetMainWindow())
            App->GetMainWindow()->Destroy();
        App.reset();
        SetMciService(nullptr);
    }

    // A song whose file holds title as its track name.
    std::string Song(const std::string& name, const std::string& title) {
        const std::string path = Dir.File(name);
        Smf::Track track;
        if (!title.empty())
            track.Meta(0, 0x03, title);
        track.NoteOn(0, 0, 60).NoteOff(480, 0, 60);
        WriteBytes(path, Smf::File({track}));
        return path;
    }

    // A play list of count songs song0.mid ... with the titles "song 0" ..., saved to a file
    // when withFile is true; it becomes the start list.
    std::vector<std::string> MakeList(int count, bool withFile = true) {
        std::vector<std::string> songs;
        PlayListData list;
        list.SetTitle("Rock");
        for (int i = 0; i < count; ++i) {
            songs.push_back(Song("song" + std::to_string(i) + ".mid", "song " + std::to_string(i)));
            list.Add(songs.back().c_str());
        }
        ListPath = Dir.File("list.mdd");
        std::strcpy(list.FileName, ListPath.c_str());
        EXPECT_TRUE(list.Save());
        if (withFile)
            std::strcpy(StartListName, ListPath.c_str());
        Songs = songs;
        return songs;
    }

    void StoreNumber(const char* name, std::uint32_t value) {
        MReg reg(SettingsKeyPath);
        reg.WriteNumber(name, value);
    }

    // The player in the main frame, as the program makes it.
    static std::unique_ptr<TWindow> MakePlayer() {
        return std::make_unique<TSonavertDlgClient>(nullptr, FluidService);
    }

    // Starts the player as the program does, up to the shown main window.
    void Start() {
        App = std::make_unique<TSonavertApp>(MakePlayer);
        App->InitMainWindow();
        ASSERT_TRUE(App->GetMainWindow()->Create());
        App->GetMainWindow()->ShowWindow(SW_SHOWNORMAL);
        Service.Window = Player().GetHandle();
    }

    TSDIDecFrame& Frame() { return *static_cast<TSDIDecFrame*>(App->GetMainWindow()); }
    TSonavertDlgClient& Player() {
        return *static_cast<TSonavertDlgClient*>(Frame().GetClientWindow());
    }

    QPushButton* Button(int id) { return static_cast<QPushButton*>(Player().ControlWidget(id)); }
    bool Enabled(int id) { return Button(id)->isEnabled(); }
    void Press(int id) { Button(id)->click(); }

    // The device's notice about the song playing now, handled as the event loop would.
    void Notify(unsigned code = MCI_NOTIFY_SUCCESSFUL) {
        QCoreApplication::postEvent(Player().GetHandle(),
                                    new MciNotifyEvent(code, Player().Midi->DeviceId));
        QCoreApplication::sendPostedEvents();
    }

    // The songs opened since the last call, by their index in Songs (-1 for another file).
    std::vector<int> Started() {
        std::vector<int> started;
        for (const std::string& call : Service.Take()) {
            const std::string prefix = "open sequencer ";
            if (call.rfind(prefix, 0) != 0)
                continue;
            const std::string path = call.substr(prefix.size());
            int index = -1;
            for (std::size_t i = 0; i < Songs.size(); ++i) {
                if (Songs[i] == path)
                    index = static_cast<int>(i);
            }
            started.push_back(index);
        }
        return started;
    }

    std::string DisplayText() { return Player().Display.Text; }

    TempDir Dir;
    RecordingMciService Service;
    RecordedBoxes Boxes;
    std::unique_ptr<TSonavertApp> App;
    std::vector<std::string> Songs;
    std::string ListPath;
};
