// Measures of the sequencer service, each against a peer in the same run:
//   synthesis cost    CPU seconds per second of audio, ours on the ALSA null device against
//                     `fluidsynth -ni -F out.wav` with the same SoundFont and sample rate;
//   end of song       from the song's last event (audio time, rendered at real-time pace) to
//                     the notice on the UI thread, against FluidSynth's own end state;
//   song change       close, open and play the next song, to its first rendered frame;
//   memory            peak RSS playing with TimGM6mb, against the command-line player's.
// Prints medians. `bench_sequencer --play FILE` plays one file and exits (for the RSS).
#include "bench_support.h"
#include "fluid_end_state.h"

#include "platform/mci/fluid_mci_service.h"
#include "platform/registry/registry_key.h"

#include "notice_recorder.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

using Bench::Median;
using Bench::Now;

std::string Folder;

FluidMciService& Service() {
    return FluidMciService::Instance();
}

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

MciDeviceId Open(const std::string& path) {
    MciDeviceId id = 0;
    if (Service().Open("sequencer", path.c_str(), id) != MCIERR_NONE) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(1);
    }
    return id;
}

// The command-line player's CPU seconds per audio second for one song, its start-up and
// SoundFont load (its run on the tiny song) taken off; negative when a run failed.
double PeerCost(const std::string& song, const std::string& tiny) {
    const auto run = [&](const std::string& file, double& cpu, double& seconds) {
        const std::string out = Folder + "/out.wav";
        const Bench::ChildResult child = Bench::RunChild(
            {"fluidsynth", "-ni", "-q", "-r", "44100", "-F", out, Bench::SoundFont, file});
        cpu = child.CpuSeconds;
        seconds = static_cast<double>(Bench::FileSize(out) - 44) / 4 / Bench::SampleRate;
        return child.Ok;
    };
    double songCpu = 0, songSeconds = 0, tinyCpu = 0, tinySeconds = 0;
    if (!run(song, songCpu, songSeconds) || !run(tiny, tinyCpu, tinySeconds))
        return -1;
    return (songCpu - tinyCpu) / (songSeconds - tinySeconds);
}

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

void SynthesisCost(const std::string& song, const std::string& tiny) {
    // Taken in turns, so that a busier or quieter moment of the machine falls on both.
    std::vector<double> ours, peer, ratios;
    for (int rep = 0; rep < 7; ++rep) {
        const double o = OurCost(song);
        const double p = PeerCost(song, tiny);
        ours.push_back(o);
        if (p > 0) {
            peer.push_back(p);
            ratios.push_back(o / p);
        }
    }
    std::printf("synthesis cost (CPU s per audio s, median of 7, taken in turns)\n"
                "  ours (null device)      %.4f\n  fluidsynth -F           %.4f\n"
                "  ratio ours/peer         %.3f (median of the turns' ratios)\n",
                Median(ours), Median(peer), Median(ratios));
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

void SongChange(const std::string& a, const std::string& b) {
    // No reverb tail, so the first sound after the close is the next song's.
    fluid_synth_reverb_on(Service().Engine().Synthesizer(), -1, 0);
    fluid_synth_chorus_on(Service().Engine().Synthesizer(), -1, 0);
    std::vector<double> change, calls;
    MciDeviceId id = Open(a);
    TimedWindow window;
    Service().Play(id, &window);
    for (int rep = 0; rep < 21; ++rep) {
        window.Linger(10);
        FrameClock clock(false);
        const double t0 = Now();
        clock.Armed.store(false);
        Service().Close(id);
        id = Open(rep % 2 ? a : b);
        clock.FirstSound.store(0);
        clock.Armed.store(true);
        Service().Play(id, &window);
        calls.push_back((Now() - t0) * 1000.0);
        while (clock.FirstSound.load() == 0)
            std::this_thread::yield();
        change.push_back((clock.FirstSound.load() - t0) * 1000.0);
    }
    Service().Close(id);
    fluid_synth_reverb_on(Service().Engine().Synthesizer(), -1, 1);
    fluid_synth_chorus_on(Service().Engine().Synthesizer(), -1, 1);
    std::printf("song change (median of 21, SoundFont loaded)\n"
                "  close+open+play calls   %.3f ms\n  to first rendered frame %.3f ms\n",
                Median(calls), Median(change));
}

void Memory(const char* self, const std::string& song) {
    std::vector<double> ours, peer;
    for (int rep = 0; rep < 3; ++rep) {
        const Bench::ChildResult o = Bench::RunChild({self, "--play", song});
        const Bench::ChildResult p = Bench::RunChild(
            {"fluidsynth", "-ni", "-q", "-r", "44100", "-a", "alsa", "-o", "audio.alsa.device=null",
             "-o", "audio.realtime-prio=0", Bench::SoundFont, song});
        if (o.Ok)
            ours.push_back(o.PeakRssKb / 1024.0);
        if (p.Ok)
            peer.push_back(p.PeakRssKb / 1024.0);
    }
    std::printf("peak RSS playing with TimGM6mb (median of 3)\n"
                "  ours (Qt core + service) %.1f MiB\n  fluidsynth (null device) %.1f MiB\n"
                "  ratio ours/peer          %.3f\n",
                Median(ours), Median(peer), Median(peer) > 0 ? Median(ours) / Median(peer) : 0.0);
}

void Settle() {
    char home[] = "/tmp/sonavert-bench-XXXXXX";
    if (::mkdtemp(home) == nullptr)
        std::exit(1);
    Folder = home;
    ::setenv("XDG_CONFIG_HOME", home, 1);
    RegistryKey key;
    key.Open(SequencerSettingsKeyPath);
    key.WriteText("AudioDriver", "alsa");
    key.WriteText("AudioDevice", "null");
    key.WriteText("SoundFont", Bench::SoundFont);
    key.Close();
}

} // namespace

int main(int argc, char** argv) {
    Settle();
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--play") {
        TimedWindow window;
        Service().Play(Open(argv[2]), &window);
        return window.WaitForNotices(1, 120000) ? 0 : 1;
    }
    const std::string song = Folder + "/band.mid";
    const std::string tiny = Folder + "/tiny.mid";
    const std::string other = Folder + "/other.mid";
    Bench::WriteFile(song, Bench::BandSong(60));
    Bench::WriteFile(tiny, Bench::BandSong(1));
    Bench::WriteFile(other, Bench::BandSong(20, true));
    Service().Close(Open(tiny)); // starts the engine, loads the SoundFont
    std::printf("sequencer service, %s, 44100 Hz, %u cores\n", Bench::SoundFont,
                std::thread::hardware_concurrency());
    SynthesisCost(song, tiny);
    EndOfSong();
    SongChange(song, other);
    Memory(argv[0], song);
    Service().Shutdown();
    std::system(("rm -rf " + Folder).c_str());
    return 0;
}
