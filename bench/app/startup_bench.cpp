// Start-up of the real player on an X server (xvfb-run gives one), against a bare Qt window
// (minimal_window) in the same run, in turns: to its window mapped and to the first drawing
// inside it. The player starts stopped, and with AutoStart on a list of one song (ALSA null
// device). Each round starts all three once; the ratios are taken within each round, and
// their median and spread are printed.
//
//     startup_bench PLAYER MINIMAL [ROUNDS]
#include "window_watch.h"

#include "bench_support.h"

#include <map>

namespace {

struct Variant {
    const char* Name;
    Watch::Program Program;
    std::vector<double> Mapped, Painted;
};

// A home whose settings play song at start (or not), on the ALSA null device.
std::string PlayerHome(const std::string& folder, const std::string& name, bool autoStart,
                       const std::string& list) {
    const std::string home = Watch::MakeHome(folder, name);
    Watch::WriteText(
        home + "/config/Quorvanstead/SONAV.conf",
        std::string("[General]\nAutoStart=") + (autoStart ? "1" : "0") + "\nList=" + list +
            "\n[Sequencer]\nAudioDriver=alsa\nAudioDevice=null\nSoundFont=" + Bench::SoundFont +
            "\n");
    return home;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench PLAYER MINIMAL [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 15;
    Watch::Display display;
    if (!display.Ok) {
        std::fprintf(stderr, "startup_bench: no X display with DAMAGE (run under xvfb-run)\n");
        return 1;
    }
    char pattern[] = "/tmp/sonavert-startup-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string song = folder + "/song.mid";
    Bench::WriteFile(song, Bench::BandSong(30));
    const std::string list = folder + "/list.mdd";
    Bench::WriteFile(list, Bench::PlayList("bench", {song}));

    std::vector<Variant> variants = {
        {"bare Qt window", {{argv[2]}, Watch::MakeHome(folder, "minimal")}, {}, {}},
        {"player, stopped", {{argv[1]}, PlayerHome(folder, "stopped", false, list)}, {}, {}},
        {"player, AutoStart", {{argv[1]}, PlayerHome(folder, "autostart", true, list)}, {}, {}},
    };
    const auto once = [&](Variant& variant, bool keep) {
        pid_t child = 0;
        const Watch::Display::Times times = display.WatchStart(variant.Program, child);
        Watch::Reap(child, true);
        if (keep && times.Painted >= 0) {
            variant.Mapped.push_back(times.Mapped);
            variant.Painted.push_back(times.Painted);
        }
        return times.Painted >= 0;
    };
    // One of each first, unmeasured, so that all start with warm caches.
    for (Variant& variant : variants) {
        if (!once(variant, false)) {
            std::fprintf(stderr, "startup_bench: %s showed no window\n", variant.Name);
            return 1;
        }
    }
    for (int round = 0; round < rounds; ++round) {
        for (Variant& variant : variants)
            once(variant, true);
    }
    std::printf("start-up on Xvfb, %d rounds in turns; ms and ratios to the bare Qt window as "
                "median [quartiles] (min-max)\n",
                rounds);
    const Variant& bare = variants[0];
    for (const Variant& variant : variants) {
        std::printf("  %-18s mapped %s  painted %s\n", variant.Name,
                    Watch::Text(variant.Mapped, "%.1f").c_str(),
                    Watch::Text(variant.Painted, "%.1f").c_str());
    }
    for (std::size_t v = 1; v < variants.size(); ++v) {
        std::vector<double> mapped, painted;
        const std::size_t n = std::min(variants[v].Painted.size(), bare.Painted.size());
        for (std::size_t i = 0; i < n; ++i) {
            mapped.push_back(variants[v].Mapped[i] / bare.Mapped[i]);
            painted.push_back(variants[v].Painted[i] / bare.Painted[i]);
        }
        std::printf("  ratio %-12s mapped %s  painted %s\n", variants[v].Name + 8,
                    Watch::Text(mapped).c_str(), Watch::Text(painted).c_str());
    }
    std::system(("rm -rf " + folder).c_str());
    return 0;
}
