// Measures of the sequencer service, each against a peer in the same run:
//   synthesis cost    CPU seconds per second of audio on songs of 1, 10 and 30 minutes (a
//                     busy band, many events), ours on the ALSA null device against
//                     `fluidsynth -ni -F out.wav` with the same SoundFont and sample rate,
//                     in turns, the ratio taken within each turn;
//   end of song       from the song's last event (audio time, rendered at real-time pace) to
//                     the notice on the UI thread, against FluidSynth's own end state;
//   idle CPU          paused and stopped, over 10 s once the output slept, on the null device
//                     and the real-time file output, against the same process in the seconds
//                     before the output slept.
// Prints medians with quartiles and extremes.
#include "bench_service.h"
#include "bench_support.h"
#include "fluid_end_state.h"
#include "null_output.h"

#include "platform/mci/fluid_mci_service.h"
#include "platform/registry/registry_key.h"

#include "notice_recorder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

using Bench::Median;
using Bench::Now;
using Bench::Open;
using Bench::Service;

std::string Folder;

// Counts rendered frames; paced, it holds the audio thread to real time like a sound card.
class FrameClock {
public:
    explicit FrameClock(bool paced) : Paced(paced), Start(Now()) {
        Service().Engine().SetRenderObserver([this](const float* l, const float* r, int n) {
            float peak = 0;
            for (int i = 0; i < n; ++i)
                peak = std::max({peak, std::fabs(l[i]), std::fabs(r[i])});
            const std::int64_t done = Frames.fetch_add(n) + n;
            if (peak > 0 && FirstSound.load() == 0 && Armed.load())
                FirstSound.store(Now());
            const std::int64_t target = Target.load();
            if (target > 0 && done >= target && TargetReached.load() == 0)
                TargetReached.store(Now());
            if (Paced)
                std::this_thread::sleep_until(
                    std::chrono::steady_clock::now() +
                    std::chrono::duration<double>(Start + done / Bench::SampleRate - Now()));
        });
    }
    ~FrameClock() { Service().Engine().SetRenderObserver({}); }

    bool Paced;
    double Start;
    std::atomic<std::int64_t> Frames{0};
    std::atomic<std::int64_t> Target{0};
    std::atomic<double> TargetReached{0};
    std::atomic<bool> Armed{false};
    std::atomic<double> FirstSound{0};
};

// Records when the notice reaches the UI thread.
class TimedWindow : public NoticeRecorder {
public:
    double At = 0;

protected:
    bool event(QEvent* event) override {
        if (event->type() == MciNotifyEvent::Type() && At == 0)
            At = Now();
        return NoticeRecorder::event(event);
    }
};

// Ours, on the null device: the whole process's CPU while the song plays.
double OurCost(const std::string& song) {
    const MciDeviceId id = Open(song);
    TimedWindow window;
    FrameClock clock(false);
    const double cpu = Bench::ProcessCpu();
    const std::int64_t frames = clock.Frames.load();
    Service().Play(id, &window);
    window.WaitForNotices(1, 120000);
    const double used = Bench::ProcessCpu() - cpu;
    const double seconds = (clock.Frames.load() - frames) / Bench::SampleRate;
    Service().Close(id);
    return used / seconds;
}

void SynthesisCost(const std::string& tiny) {
    std::printf("synthesis cost (CPU s per audio s, in turns, ratio within each turn; median "
                "[quartiles] (min-max))\n");
    struct Length {
        int Minutes;
        int Turns;
    };
    for (const Length length : {Length{1, 7}, Length{10, 5}, Length{30, 3}}) {
        const std::string song = Folder + "/band" + std::to_string(length.Minutes) + ".mid";
        Bench::WriteFile(song, Bench::BandSong(length.Minutes * 60));
        std::vector<double> ours, peer, ratios;
        for (int turn = 0; turn < length.Turns; ++turn) {
            const double o = OurCost(song);
            const double p = Bench::OfflineRenderCost(Folder, song, tiny);
            ours.push_back(o);
            if (p > 0) {
                peer.push_back(p);
                ratios.push_back(o / p);
            }
        }
        std::printf("  %2d min, %d turns: ours %s  fluidsynth -F %s  ratio %s\n", length.Minutes,
                    length.Turns, Bench::Spread(ours, "%.4f").c_str(),
                    Bench::Spread(peer, "%.4f").c_str(), Bench::Spread(ratios, "%.3f").c_str());
        std::remove(song.c_str());
    }
}

void EndOfSong() {
    std::printf("end of song (ms from the last event, audio at real-time pace, median of 9)\n");
    for (bool held : {false, true}) {
        const std::string path = Folder + (held ? "/held.mid" : "/ends.mid");
        Bench::WriteFile(path, Bench::BandSong(3, held));
        std::vector<double> latency;
        for (int rep = 0; rep < 9; ++rep) {
            const MciDeviceId id = Open(path);
            TimedWindow window;
            FrameClock clock(true);
            clock.Target.store(clock.Frames.load() + static_cast<std::int64_t>(3.0 * 44100));
            Service().Play(id, &window);
            window.WaitForNotices(1, 20000);
            latency.push_back((window.At - clock.TargetReached.load()) * 1000.0);
            Service().Close(id);
        }
        const double own = FluidEndState(path, Bench::SoundFont);
        char ownText[64] = "never (30 s rendered)";
        if (own >= 0)
            std::snprintf(ownText, sizeof ownText, "%.0f ms", own * 1000.0);
        std::printf("  %-22s  ours %.2f ms   FluidSynth's own end state %s\n",
                    held ? "ends on a held chord" : "ends with notes off", Median(latency),
                    ownText);
    }
}

// Runs the event loop (sleeping when it has nothing to do) until done() holds, checked every
// 10 ms, or seconds have passed.
template <typename Done> void HandleEventsUntil(Done done, double seconds) {
    QEventLoop loop;
    QTimer check;
    const double start = Now();
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || Now() - start >= seconds)
            loop.quit();
    });
    check.start(10);
    loop.exec();
}

// The process's CPU share (percent of one core) over seconds of wall time.
double CpuShare(double seconds) {
    const double cpu = Bench::ProcessCpu();
    const double start = Now();
    // One timer, not a check every 10 ms: the measure itself must cost nothing.
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return (Bench::ProcessCpu() - cpu) / (Now() - start) * 100;
}

void UseOutput(const std::string& driver, const std::string& device) {
    Service().Shutdown();
    RegistryKey key;
    key.Open(SequencerSettingsKeyPath);
    key.WriteText("AudioDriver", driver);
    key.WriteText("AudioDevice", device);
    key.Close();
}

void IdleCpu(const std::string& song) {
    std::printf("idle CPU (%% of a core; 3 turns: the seconds before the output slept, then 10 s "
                "after)\n");
    struct Output {
        const char* Name;
        std::string Driver, Device;
    };
    const Output outputs[] = {{"null device", "alsa", "null"},
                              {"file output", "file", Folder + "/out.raw"}};
    for (const Output& output : outputs) {
        UseOutput(output.Driver, output.Device);
        for (bool paused : {true, false}) {
            std::vector<double> before, after;
            for (int turn = 0; turn < 3; ++turn) {
                const MciDeviceId id = Open(song);
                TimedWindow window;
                Service().Play(id, &window);
                CpuShare(0.5);
                if (paused)
                    Service().Pause(id);
                else
                    Service().Close(id);
                const double cpu = Bench::ProcessCpu();
                const double start = Now();
                HandleEventsUntil([] { return Service().OutputAsleep(); }, 30);
                before.push_back((Bench::ProcessCpu() - cpu) / (Now() - start) * 100);
                after.push_back(CpuShare(10));
                if (paused)
                    Service().Close(id);
            }
            std::printf("  %-11s %-7s before sleeping %s  asleep %s\n", output.Name,
                        paused ? "paused" : "stopped", Bench::Spread(before, "%.1f").c_str(),
                        Bench::Spread(after, "%.2f").c_str());
        }
    }
    UseOutput("alsa", "null");
}

} // namespace

int main(int argc, char** argv) {
    Folder = Bench::SettleOnNullOutput();
    QCoreApplication app(argc, argv);
    const std::string song = Folder + "/band.mid";
    const std::string tiny = Folder + "/tiny.mid";
    Bench::WriteFile(song, Bench::BandSong(60));
    Bench::WriteFile(tiny, Bench::BandSong(1));
    Service().Close(Open(tiny)); // starts the engine, loads the SoundFont
    std::printf("sequencer service, %s, 44100 Hz, %u cores\n", Bench::SoundFont,
                std::thread::hardware_concurrency());
    const bool all = argc < 2;
    const auto wanted = [&](const char* name) {
        return all || std::string(argv[1]).find(name) != std::string::npos;
    };
    if (wanted("synthesis"))
        SynthesisCost(tiny);
    if (wanted("end"))
        EndOfSong();
    if (wanted("idle"))
        IdleCpu(song);
    Service().Shutdown();
    std::system(("rm -rf " + Folder).c_str());
    return 0;
}
