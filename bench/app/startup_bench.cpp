// Start-up of the real player on an X server (xvfb-run gives one), against a bare Qt window
// (minimal_window) in the same run, in turns: to its window mapped and to the first drawing
// inside it. The player starts stopped, and with AutoStart on a list of one song (ALSA null
// device), without a session bus; then stopped with a session bus of the bench's own
// (dbus-daemon --session), where the player also puts its media controls on the bus, against
// the bare window on the same bus (which, like every Qt window, asks it about screen readers).
// Each round starts every variant once; the ratios are taken within each round, and their
// median and spread are printed.
//
//     startup_bench PLAYER MINIMAL [ROUNDS]
#include "window_watch.h"

#include "bench_support.h"

namespace {

struct Variant {
    const char* Name;
    Watch::Program Program;
    std::size_t Peer; // the variant it is measured against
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

// The ratios of one variant's times to another's, round by round.
void PrintRatios(const char* name, const Variant& ours, const Variant& peer) {
    std::vector<double> mapped, painted;
    const std::size_t n = std::min(ours.Painted.size(), peer.Painted.size());
    for (std::size_t i = 0; i < n; ++i) {
        mapped.push_back(ours.Mapped[i] / peer.Mapped[i]);
        painted.push_back(ours.Painted[i] / peer.Painted[i]);
    }
    std::printf("  %-38s mapped %s  painted %s\n", name, Watch::Text(mapped).c_str(),
                Watch::Text(painted).c_str());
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
    const Watch::SessionBus bus;
    if (bus.Address.empty()) {
        std::fprintf(stderr, "startup_bench: dbus-daemon --session did not start\n");
        return 1;
    }
    char pattern[] = "/tmp/sonavert-startup-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string song = folder + "/song.mid";
    Bench::WriteFile(song, Bench::BandSong(30));
    const std::string list = folder + "/list.mdd";
    Bench::WriteFile(list, Bench::PlayList("bench", {song}));

    // Every player variant has a home of its own: the settings each closing player writes
    // never reach another.
    std::vector<Variant> variants = {
        {"bare Qt window", {{argv[2]}, Watch::MakeHome(folder, "minimal"), ""}, 0, {}, {}},
        {"player, stopped", {{argv[1]}, PlayerHome(folder, "stopped", false, list), ""}, 0, {}, {}},
        {"player, AutoStart",
         {{argv[1]}, PlayerHome(folder, "autostart", true, list), ""},
         0,
         {},
         {}},
        {"bare Qt window, bus",
         {{argv[2]}, Watch::MakeHome(folder, "minimal-bus"), bus.Address},
         3,
         {},
         {}},
        {"player, stopped, bus",
         {{argv[1]}, PlayerHome(folder, "stopped-bus", false, list), bus.Address},
         3,
         {},
         {}},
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
    std::printf("start-up on Xvfb, %d rounds in turns; ms and ratios as median [quartiles] "
                "(min-max)\n",
                rounds);
    for (const Variant& variant : variants) {
        std::printf("  %-22s mapped %s  painted %s\n", variant.Name,
                    Watch::Text(variant.Mapped, "%.1f").c_str(),
                    Watch::Text(variant.Painted, "%.1f").c_str());
    }
    for (const Variant& variant : variants) {
        if (&variant == &variants[variant.Peer])
            continue;
        const std::string name = std::string(variant.Name) + " / " + variants[variant.Peer].Name;
        PrintRatios(name.c_str(), variant, variants[variant.Peer]);
    }
    PrintRatios("player, stopped, bus / bare Qt window", variants[4], variants[0]);
    std::system(("rm -rf " + folder).c_str());
    return 0;
}
