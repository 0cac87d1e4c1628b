// How far the strip's drawing of a song's words lags behind the play: through the real
// controller and window (offscreen) and the real sequencer service, on the ALSA null device
// held to real-time pace like a sound card. For each syllable, the time from the end of the
// block of sound in which the audio thread reached it to the strip's paint that shows it sung.
// The song sings a syllable every quarter of a second, each on a line of its own, so that the
// line painted names the syllable.
#include "app/t_sdi_dec_frame.h"
#include "app/t_sonavert_app.h"
#include "bench_support.h"
#include "null_output.h"
#include "platform/mci/fluid_mci_service.h"
#include "platform/window/fonts.h"
#include "platform/window/message_box.h"
#include "player/t_sonavert_dlg_client.h"
#include "sequencer/t_midi.h"
#include "smf_builder.h"
#include "songs/play_list_data.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int Syllables = 80;

// On the audio thread: keeps the output to real time, and notes when each syllable was
// reached (the end of the block it was reached in, on the clock).
class Pace {
public:
    Pace(FluidEngine& engine, FluidMciService& service) : Engine(engine), Service(service) {
        Reached.assign(Syllables, 0);
        Engine.SetRenderObserver([this](const float*, const float*, int n) { Observe(n); });
    }
    ~Pace() { Engine.SetRenderObserver({}); }

    std::atomic<MciDeviceId> Device{0};
    std::vector<double> Reached; // read once the song has ended

private:
    void Observe(int n) {
        const double now = Bench::Now();
        if (const MciDeviceId id = Device.load(); id != 0) {
            const int syllable = Service.CurrentSyllable(id);
            for (int i = Last + 1; i <= syllable && i < Syllables; ++i)
                Reached[static_cast<std::size_t>(i)] = now;
            Last = std::max(Last, syllable);
        }
        if (Start == 0 || now - (Start + PacedFrames / Bench::SampleRate) > 0.05) {
            Start = now;
            PacedFrames = 0;
        }
        PacedFrames += n;
        std::this_thread::sleep_for(
            std::chrono::duration<double>(Start + PacedFrames / Bench::SampleRate - now));
    }

    FluidEngine& Engine;
    FluidMciService& Service;
    int Last = -1;
    double Start = 0;
    double PacedFrames = 0;
};

// On the UI thread: when the strip was first painted showing each syllable sung.
class Eye : public QObject {
public:
    explicit Eye(TDisplayPanel& display) : Display(display) {
        Painted.assign(Syllables, 0);
        Display.GetHandle()->installEventFilter(this);
    }
    std::vector<double> Painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && Display.ShowsLyric &&
            Display.LyricSung.startsWith(u's')) {
            const int i = Display.LyricSung.mid(1).toInt();
            if (i >= 0 && i < Syllables && Painted[static_cast<std::size_t>(i)] == 0)
                Painted[static_cast<std::size_t>(i)] = Bench::Now();
        }
        return false;
    }

private:
    TDisplayPanel& Display;
};

std::string SungSong() {
    Smf::Track track;
    track.Meta(0, 0x03, "bench").Program(0, 0, 16).NoteOn(0, 0, 60);
    for (int i = 0; i < Syllables; ++i)
        track.Meta(240, 0x05, "s" + std::to_string(i) + "\r");
    track.NoteOff(480, 0, 60).End(0);
    return Smf::File({track});
}

} // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/sonavert-lyrics-bench-XXXXXX";
    const std::string home = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    InstallFontSubstitutions();
    SetMessageBoxHandler([](const MessageBoxRequest& request) {
        std::fprintf(stderr, "lyrics_bench: %s\n", request.Text.c_str());
        return IDOK;
    });
    Bench::UseNullOutput();
    PlayListData list;
    Bench::WriteFile(home + "/sung.mid", SungSong());
    list.Add((home + "/sung.mid").c_str());
    std::strcpy(list.FileName, (home + "/list.mdd").c_str());
    list.Save();
    std::strcpy(StartListName, list.FileName);

    int status = 1;
    {
        TSonavertApp app([] {
            return std::make_unique<TSonavertDlgClient>(
                nullptr, +[]() -> MciService& { return FluidMciService::Instance(); });
        });
        app.InitMainWindow();
        app.GetMainWindow()->Create();
        app.GetMainWindow()->ShowWindow(SW_SHOWNORMAL);
        auto* frame = static_cast<TSDIDecFrame*>(app.GetMainWindow());
        auto* player = static_cast<TSonavertDlgClient*>(frame->GetClientWindow());
        auto* play = static_cast<QPushButton*>(player->ControlWidget(TSonavertDlgClient::IdPlay));
        auto* stop = static_cast<QPushButton*>(player->ControlWidget(TSonavertDlgClient::IdStop));
        play->click(); // loads the SoundFont and opens the audio output
        stop->click();
        FluidMciService& service = FluidMciService::Instance();
        Pace pace(service.Engine(), service);
        Eye eye(player->Display);
        std::printf("the strip's words behind the play, null device at real-time pace, %s\n",
                    Bench::SoundFont);
        play->click();
        pace.Device.store(player->Midi->DeviceId);
        const double start = Bench::Now();
        while (player->Midi->IsOpen && Bench::Now() - start < Syllables / 4.0 + 10) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        std::vector<double> behind;
        for (int i = 0; i < Syllables; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (pace.Reached[at] > 0 && eye.Painted[at] > 0)
                behind.push_back((eye.Painted[at] - pace.Reached[at]) * 1000.0);
        }
        std::printf("  %-34s n=%zu  median %.2f  p99 %.2f  max %.2f ms  %s\n",
                    "syllable reached to painted sung", behind.size(), Bench::Median(behind),
                    Bench::Quantile(behind, 0.99),
                    behind.empty() ? 0.0 : *std::max_element(behind.begin(), behind.end()),
                    Bench::Spread(behind, "%.2f").c_str());
        status = behind.size() == Syllables ? 0 : 1;
        frame->Destroy();
    }
    std::filesystem::remove_all(home);
    return status;
}
