// The player's transport through its real controller and window (offscreen) and the real
// sequencer service, on the ALSA null device held to real-time pace like a sound card:
//   Play         the click on Play to the first rendered sample with sound in it, the output
//                awake (Play right after Stop) against asleep (Play once it slept), in turns;
//   song change  the click on Next to the next song's first sound, over 100 changes;
//   end of song  the silence between a song's last sound and the next song's first, the
//                controller starting it on the end notice, over 100 changes.
// Songs hold one note from their first tick to their last, so that their sound has no
// pauses of its own; reverb and chorus are off, so that no tail fills the gaps.
#include "app/m_reg.h"
#include "app/t_sdi_dec_frame.h"
#include "app/t_sonavert_app.h"
#include "bench_support.h"
#include "null_output.h"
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
#include <mutex>
#include <thread>

namespace {

// Watches the output on the audio thread: keeps it to real time, notes when sound starts
// after a click, and the length of every silence between two sounds, in frames.
class Ear {
public:
    explicit Ear(FluidEngine& engine) : Engine(engine) {
        Engine.SetRenderObserver(
            [this](const float* l, const float* r, int n) { Observe(l, r, n); });
    }
    ~Ear() { Engine.SetRenderObserver({}); }

    // Waits for a sound that starts after a silence later than since (a clock reading);
    // answers when, 0 after timeout seconds.
    double WaitForOnset(double since, double timeout = 5) {
        const double start = Bench::Now();
        while (Onset.load() <= since && Bench::Now() - start < timeout) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return Onset.load() > since ? Onset.load() : 0;
    }
    std::vector<double> TakeGapsMs() {
        std::lock_guard<std::mutex> lock(Lock);
        std::vector<double> gaps;
        for (std::int64_t frames : Gaps)
            gaps.push_back(static_cast<double>(frames) / Bench::SampleRate * 1000.0);
        Gaps.clear();
        return gaps;
    }

private:
    void Observe(const float* l, const float* r, int n) {
        constexpr float audible = 1.0f / 65536;
        // A silence is at least this long: a waveform's own zero crossings are not one.
        constexpr std::int64_t shortest = 32;
        int first = -1, last = -1;
        for (int i = 0; i < n; ++i) {
            if (std::fabs(l[i]) >= audible || std::fabs(r[i]) >= audible) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        if (first >= 0) {
            std::lock_guard<std::mutex> lock(Lock);
            const std::int64_t silence = Frames + first - LastSound - 1;
            if (LastSound < 0 || silence >= shortest) {
                Onset.store(Bench::Now());
                if (LastSound >= 0)
                    Gaps.push_back(silence);
            }
            LastSound = Frames + last;
        }
        Frames += n;
        // Real-time pace; after a pause of the output (asleep) the clock starts afresh.
        const double now = Bench::Now();
        if (Start == 0 || now - (Start + PacedFrames / Bench::SampleRate) > 0.05) {
            Start = now;
            PacedFrames = 0;
        }
        PacedFrames += n;
        std::this_thread::sleep_for(
            std::chrono::duration<double>(Start + PacedFrames / Bench::SampleRate - now));
    }

    FluidEngine& Engine;
    std::atomic<double> Onset{0}; // when the last sound after a silence started
    std::mutex Lock;
    std::int64_t Frames = 0;     // audio thread
    std::int64_t LastSound = -1; // under Lock
    std::vector<std::int64_t> Gaps;
    double Start = 0; // audio thread
    double PacedFrames = 0;
};

void Wait(double seconds) {
    const double start = Bench::Now();
    while (Bench::Now() - start < seconds) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

// A song of one note held from its first tick to its last, seconds long.
std::string HeldNote(const std::string& path, int program, double seconds) {
    const auto end = static_cast<std::uint32_t>(seconds * 960);
    Smf::Track track;
    track.Meta(0, 0x03, "bench").Program(0, 0, program).NoteOn(0, 0, 60).NoteOff(end, 0, 60);
    track.End(0);
    Bench::WriteFile(path, Smf::File({track}));
    return path;
}

void PrintTimes(const char* name, const std::vector<double>& ms) {
    std::printf("  %-34s n=%zu  median %.2f  p99 %.2f  max %.2f ms  %s\n", name, ms.size(),
                Bench::Median(ms), Bench::Quantile(ms, 0.99),
                ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()),
                Bench::Spread(ms, "%.2f").c_str());
}

} // namespace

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
    Bench::UseNullOutput();
    {
        MReg reg(SettingsKeyPath);
        reg.WriteNumber("Mode", 1); // Random: the list goes on, song after song
    }
    PlayListData list;
    list.Add(HeldNote(home + "/organ.mid", 16, 0.3).c_str());
    list.Add(HeldNote(home + "/strings.mid", 48, 0.3).c_str());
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
        auto* frame = static_cast<TSDIDecFrame*>(app.GetMainWindow());
        auto* player = static_cast<TSonavertDlgClient*>(frame->GetClientWindow());
        const auto button = [&](int id) {
            return static_cast<QPushButton*>(player->ControlWidget(id));
        };
        QPushButton* play = button(TSonavertDlgClient::IdPlay);
        QPushButton* stop = button(TSonavertDlgClient::IdStop);
        QPushButton* next = button(TSonavertDlgClient::IdNext);

        play->click(); // loads the SoundFont and opens the audio output
        stop->click();
        FluidMciService& service = FluidMciService::Instance();
        service.SetSleepDelay(50);
        fluid_synth_reverb_on(service.Engine().Synthesizer(), -1, 0);
        fluid_synth_chorus_on(service.Engine().Synthesizer(), -1, 0);
        Ear ear(service.Engine());
        std::printf("player transport through the controller, null device at real-time pace, "
                    "%s\n",
                    Bench::SoundFont);

        std::vector<double> awake, asleep, ratios;
        for (int turn = 0; turn < 21; ++turn) {
            double pair[2] = {0, 0};
            for (bool sleeping : {false, true}) {
                Wait(0.02);
                if (sleeping) {
                    while (!service.OutputAsleep())
                        Wait(0.01);
                }
                const double t0 = Bench::Now();
                play->click();
                const double heard = ear.WaitForOnset(t0);
                if (heard == 0) {
                    std::fprintf(stderr, "play_bench: no sound after Play\n");
                    return 1;
                }
                pair[sleeping] = (heard - t0) * 1000.0;
                Wait(0.03);
                stop->click();
            }
            awake.push_back(pair[0]);
            asleep.push_back(pair[1]);
            ratios.push_back(pair[1] / pair[0]);
        }
        PrintTimes("Play, output awake", awake);
        PrintTimes("Play, output asleep (wakes)", asleep);
        std::printf("  ratio asleep/awake within each turn %s\n",
                    Bench::Spread(ratios, "%.2f").c_str());

        service.SetSleepDelay(3000);
        std::vector<double> change;
        play->click();
        Wait(0.1);
        for (int i = 0; i < 100; ++i) {
            Wait(0.05 + 0.001 * (i % 7));
            const double t0 = Bench::Now();
            next->click();
            const double heard = ear.WaitForOnset(t0);
            if (heard > 0)
                change.push_back((heard - t0) * 1000.0);
        }
        PrintTimes("Next, click to first sound", change);

        ear.TakeGapsMs();
        // The songs follow one another by themselves now: 100 ends of song.
        std::vector<double> gaps;
        const double start = Bench::Now();
        while (gaps.size() < 100 && Bench::Now() - start < 120) {
            Wait(0.1);
            for (double gap : ear.TakeGapsMs())
                gaps.push_back(gap);
        }
        PrintTimes("end of song, silence between songs", gaps);
        stop->click();
        status = change.size() == 100 && gaps.size() >= 100 ? 0 : 1;
        frame->Destroy();
    }
    std::filesystem::remove_all(home);
    return status;
}
