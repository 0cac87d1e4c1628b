// Play: from the click on Play to the first rendered audio frame with sound in it, on the
// ALSA null device, with the SoundFont already loaded. Prints the median of 21 presses.
#include "app/t_sdi_dec_frame.h"
#include "app/t_sonavert_app.h"
#include "bench_support.h"
#include "platform/mci/fluid_mci_service.h"
#include "platform/mci/mci_service.h"
#include "platform/mci/sequencer_settings.h"
#include "platform/registry/registry_key.h"
#include "platform/window/fonts.h"
#include "platform/window/message_box.h"
#include "player/t_sonavert_dlg_client.h"
#include "songs/play_list_data.h"

#include <QApplication>
#include <QPushButton>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

int main(int argc, char** argv) {
    char pattern[] = "/tmp/sonavert-play-bench-XXXXXX";
    const std::string home = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    InstallFontSubstitutions();
    SetMessageBoxHandler([](const MessageBoxRequest& request) {
        std::fprintf(stderr, "play_bench: %s\n", request.Text.c_str());
        return IDOK;
    });
    {
        RegistryKey key;
        key.Open(SequencerSettingsKeyPath);
        key.WriteText("AudioDriver", "alsa");
        key.WriteText("AudioDevice", "null");
    }
    Smf::Track track;
    track.Meta(0, 0x03, "bench").NoteOn(0, 0, 60).NoteOff(480 * 8, 0, 60);
    const std::string song = home + "/song.mid";
    std::FILE* out = std::fopen(song.c_str(), "wb");
    const std::string bytes = Smf::File({track});
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    PlayListData list;
    list.Add(song.c_str());
    std::strcpy(list.FileName, (home + "/list.mdd").c_str());
    list.Save();
    std::strcpy(StartListName, list.FileName);

    TSDIDecFrame::ClientMaker = [] { return std::make_unique<TSonavertDlgClient>(nullptr); };
    int status = 1;
    {
        TSonavertApp app;
        app.InitMainWindow();
        app.GetMainWindow()->Create();
        auto* frame = static_cast<TSDIDecFrame*>(app.GetMainWindow());
        auto* player = static_cast<TSonavertDlgClient*>(frame->GetClientWindow());
        auto* play = static_cast<QPushButton*>(player->ControlWidget(TSonavertDlgClient::IdPlay));
        auto* stop = static_cast<QPushButton*>(player->ControlWidget(TSonavertDlgClient::IdStop));

        play->click(); // loads the SoundFont and opens the audio output
        stop->click();
        FluidMciService& service = FluidMciService::Instance();
        std::atomic<bool> armed = false;
        std::atomic<double> firstSound = 0;
        service.Engine().SetRenderObserver([&](const float* l, const float* r, int n) {
            if (!armed.load() || firstSound.load() != 0)
                return;
            for (int i = 0; i < n; ++i) {
                if (l[i] != 0.0f || r[i] != 0.0f) {
                    firstSound.store(Bench::Now());
                    return;
                }
            }
        });
        // No reverb tail from the song before, so the first sound is the new song's.
        fluid_synth_reverb_on(service.Engine().Synthesizer(), -1, 0);
        fluid_synth_chorus_on(service.Engine().Synthesizer(), -1, 0);
        std::vector<double> latency;
        for (int rep = 0; rep < 21; ++rep) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            firstSound.store(0);
            armed.store(true);
            const double t0 = Bench::Now();
            play->click();
            while (firstSound.load() == 0 && Bench::Now() - t0 < 5)
                std::this_thread::yield();
            armed.store(false);
            if (firstSound.load() == 0) {
                std::fprintf(stderr, "play_bench: no sound after Play\n");
                break;
            }
            latency.push_back((firstSound.load() - t0) * 1000.0);
            stop->click();
        }
        service.Engine().SetRenderObserver({});
        if (latency.size() == 21) {
            std::printf("play click to first rendered frame (median of 21, SoundFont loaded): "
                        "%.3f ms\n",
                        Bench::Median(latency));
            status = 0;
        }
        frame->Destroy();
    }
    std::filesystem::remove_all(home);
    return status;
}
