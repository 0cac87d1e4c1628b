// bench_soundfont: loading the default SoundFont, and switching between two SoundFonts while
// the output runs, through the engine the player uses; against FluidSynth's own program
// loading the same file and opening the same output. Each turn runs both in fresh processes,
// one after the other, so the file is in the page cache for both: what is measured is the
// parse and the samples' copy, not the disk.
//   build/bench/sequencer/bench_soundfont [TURNS]
#include "bench_support.h"

#include "platform/mci/fluid_engine.h"
#include "platform/mci/sequencer_settings.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

SequencerSettings NullOutput(const std::string& soundFont) {
    SequencerSettings settings;
    settings.AudioDriver = "alsa";
    settings.AudioDevice = "null";
    settings.SoundFonts = {soundFont};
    return settings;
}

// Child: starts the engine on soundFont (the SoundFont loaded, the output open) and ends.
int LoadOnce(const std::string& soundFont) {
    FluidEngine engine(nullptr);
    std::string detail;
    return engine.Start(NullOutput(soundFont), detail) == MCIERR_NONE ? 0 : 1;
}

// Child: starts on a, then switches to b and back, switches times in all, with the output
// rendering all the while; writes each switch's milliseconds and the longest time between two
// of the audio thread's blocks during it (the null device renders flat out, so that is how
// long the swap held it), one pair a line.
int Switch(const std::string& a, const std::string& b, int switches, const std::string& out) {
    FluidEngine engine(nullptr);
    std::string detail;
    if (engine.Start(NullOutput(a), detail) != MCIERR_NONE)
        return 1;
    std::atomic<double> last{0.0};
    std::atomic<double> longest{0.0};
    engine.SetRenderObserver([&](const float*, const float*, int) {
        const double now = Bench::Now();
        const double before = last.exchange(now);
        if (before > 0 && now - before > longest.load())
            longest.store(now - before);
    });
    std::string times;
    for (int i = 0; i < switches; ++i) {
        longest.store(0.0);
        const double start = Bench::Now();
        if (engine.ChangeSoundFonts(NullOutput(i % 2 == 0 ? b : a), detail) != MCIERR_NONE)
            return 1;
        const double took = Bench::Now() - start;
        const double held = longest.load();
        // The same stretch of time without a switch, for the machine's own noise.
        longest.store(0.0);
        std::this_thread::sleep_for(std::chrono::duration<double>(took));
        times += std::to_string(took * 1000.0) + " " + std::to_string(held * 1000.0) + " " +
                 std::to_string(longest.load() * 1000.0) + "\n";
    }
    engine.SetRenderObserver({});
    Bench::WriteFile(out, times);
    return 0;
}

struct Timed {
    Bench::ChildResult Result;
    double Ms = 0;
};

Timed Run(const std::vector<std::string>& args) {
    const double start = Bench::Now();
    Timed timed;
    timed.Result = Bench::RunChild(args);
    timed.Ms = (Bench::Now() - start) * 1000.0;
    return timed;
}

// The switches' times and the audio thread's longest waits, as Switch wrote them.
void ReadTimes(const std::string& path, std::vector<double>& times, std::vector<double>& waits,
               std::vector<double>& idle) {
    std::ifstream in(path);
    for (double t = 0, w = 0, i = 0; in >> t >> w >> i;) {
        times.push_back(t);
        waits.push_back(w);
        idle.push_back(i);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--load") == 0)
        return LoadOnce(argv[2]);
    if (argc >= 6 && std::strcmp(argv[1], "--switch") == 0)
        return Switch(argv[2], argv[3], std::atoi(argv[4]), argv[5]);
    const int turns = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 11;
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::string soundFont =
        std::filesystem::canonical(FluidEngine::DefaultSoundFonts[0]).string();
    // The second SoundFont: the same bytes under another name, so that nothing is shared.
    const std::string folder = std::filesystem::temp_directory_path() / "sonavert-bench-sf";
    std::filesystem::create_directories(folder);
    const std::string copy = folder + "/copy.sf2";
    std::filesystem::copy_file(soundFont, copy, std::filesystem::copy_options::overwrite_existing);
    const std::string timesFile = folder + "/switches.txt";
    constexpr int Switches = 6;

    std::vector<double> oursMs, peerMs, ratio, oursKb, peerKb, kbRatio, switchMs, switchRatio,
        switchKb, waitMs, idleMs;
    for (int turn = 0; turn < turns; ++turn) {
        const Timed peer = Run(
            {"fluidsynth", "-ni", "-q", "-a", "alsa", "-o", "audio.alsa.device=null", soundFont});
        const Timed ours = Run({self, "--load", soundFont});
        const Timed switching =
            Run({self, "--switch", soundFont, copy, std::to_string(Switches), timesFile});
        if (!peer.Result.Ok || !ours.Result.Ok || !switching.Result.Ok) {
            std::fprintf(stderr, "bench_soundfont: a run failed (turn %d)\n", turn);
            return 1;
        }
        peerMs.push_back(peer.Ms);
        oursMs.push_back(ours.Ms);
        ratio.push_back(ours.Ms / peer.Ms);
        peerKb.push_back(static_cast<double>(peer.Result.PeakRssKb) / 1024.0);
        oursKb.push_back(static_cast<double>(ours.Result.PeakRssKb) / 1024.0);
        kbRatio.push_back(static_cast<double>(ours.Result.PeakRssKb) /
                          static_cast<double>(peer.Result.PeakRssKb));
        switchKb.push_back(static_cast<double>(switching.Result.PeakRssKb) / 1024.0);
        std::vector<double> times, waits;
        ReadTimes(timesFile, times, waits, idleMs);
        const double median = Bench::Median(times);
        switchMs.insert(switchMs.end(), times.begin(), times.end());
        waitMs.insert(waitMs.end(), waits.begin(), waits.end());
        switchRatio.push_back(median / peer.Ms);
    }
    std::filesystem::remove_all(folder);
    std::printf("SoundFont %s, %d turns\n", soundFont.c_str(), turns);
    std::printf("Process to SoundFont loaded and output open, ms: ours %s, fluidsynth %s, "
                "ratio %s\n",
                Bench::Spread(oursMs, "%.1f").c_str(), Bench::Spread(peerMs, "%.1f").c_str(),
                Bench::Spread(ratio).c_str());
    std::printf("Peak RSS, MiB: ours %s, fluidsynth %s, ratio %s\n",
                Bench::Spread(oursKb, "%.1f").c_str(), Bench::Spread(peerKb, "%.1f").c_str(),
                Bench::Spread(kbRatio).c_str());
    std::printf("Switch to the other SoundFont while rendering (%d a turn), ms: %s; "
                "its median to fluidsynth's whole run, per turn: %s; peak RSS with two "
                "loaded in turn, MiB: %s\n",
                Switches, Bench::Spread(switchMs, "%.1f").c_str(),
                Bench::Spread(switchRatio).c_str(), Bench::Spread(switchKb, "%.1f").c_str());
    std::printf("Longest wait of the audio thread between two blocks, ms: during a switch %s; "
                "as long without one, just after %s\n",
                Bench::Spread(waitMs, "%.2f").c_str(), Bench::Spread(idleMs, "%.2f").c_str());
    return 0;
}
