// The real player process on an X server (xvfb-run gives one), against plain peers in the
// same run, in turns:
//   peak memory  the player playing a song with AutoStart (ALSA null device) until the output
//                has gone to sleep, against the command-line FluidSynth playing the same song
//                (null device), and a bare Qt window for the share that is Qt's; the player
//                once without a session bus and once with one of the bench's own, where it
//                also puts its media controls on the bus (Qt's bus thread and libraries);
//   idle CPU     the player over 10 s once the list has ended and the output slept, on the
//                null device and on the real-time file output, against the bare Qt window
//                over the same 10 s;
//   mappings     where the memory is, once: the resident memory of the player (playing, with
//                and without a bus), the bare window and the command-line player by mapping,
//                read from /proc while each plays a ten-minute song (the window: is shown).
//
//     player_process_bench PLAYER MINIMAL [ROUNDS]
#include "mappings.h"
#include "window_watch.h"

#include "bench_support.h"

#include <thread>

namespace {

std::string PlayerHome(const std::string& folder, const std::string& name, const std::string& list,
                       const std::string& output) {
    const std::string home = Watch::MakeHome(folder, name);
    const std::string sequencer = output.empty() ? "AudioDriver=alsa\nAudioDevice=null\n"
                                                 : "AudioDriver=file\nAudioDevice=" + output + "\n";
    Watch::WriteText(home + "/config/Quorvanstead/SONAV.conf",
                     "[General]\nAutoStart=1\nList=" + list + "\n[Sequencer]\n" + sequencer +
                         "SoundFont=" + Bench::SoundFont + "\n");
    return home;
}

void Pause(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: player_process_bench PLAYER MINIMAL [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    Watch::Display display;
    if (!display.Ok) {
        std::fprintf(stderr, "player_process_bench: no X display (run under xvfb-run)\n");
        return 1;
    }
    char pattern[] = "/tmp/sonavert-process-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string song = folder + "/band.mid";
    Bench::WriteFile(song, Bench::BandSong(60));
    const std::string shortSong = folder + "/short.mid";
    Bench::WriteFile(shortSong, Bench::BandSong(2));
    const std::string list = folder + "/band.mdd";
    Bench::WriteFile(list, Bench::PlayList("band", {song}));
    const std::string shortList = folder + "/short.mdd";
    Bench::WriteFile(shortList, Bench::PlayList("short", {shortSong}));
    const Watch::SessionBus bus;
    if (bus.Address.empty()) {
        std::fprintf(stderr, "player_process_bench: dbus-daemon --session did not start\n");
        return 1;
    }
    const Watch::Program bare{{argv[2]}, Watch::MakeHome(folder, "bare"), ""};
    const Watch::Program playing{{argv[1]}, PlayerHome(folder, "playing", list, ""), ""};
    const Watch::Program playingOnBus{
        {argv[1]}, PlayerHome(folder, "playing-bus", list, ""), bus.Address};
    const Watch::Program nullIdle{{argv[1]}, PlayerHome(folder, "null", shortList, ""), ""};
    const Watch::Program fileIdle{
        {argv[1]}, PlayerHome(folder, "file", shortList, folder + "/out.raw"), ""};
    const Watch::Program peer{{"fluidsynth", "-ni", "-q", "-r", "44100", "-a", "alsa", "-o",
                               "audio.alsa.device=null", "-o", "audio.realtime-prio=0",
                               Bench::SoundFont, song},
                              "",
                              ""};

    std::vector<double> ours, onBus, theirs, qt, ratio, excess, busExcess;
    std::vector<double> nullCpu, fileCpu, bareCpu;
    for (int round = 0; round < rounds; ++round) {
        // Memory: the song renders faster than real time on the null device; after it the
        // list ends and the output sleeps, so 8 s holds the whole of its playing.
        pid_t child = 0;
        display.WatchStart(playing, child);
        Pause(8);
        const Watch::Ended player = Watch::Reap(child, true);
        const Watch::Ended command = Watch::Reap(Watch::Launch(peer), false);
        display.WatchStart(playingOnBus, child);
        Pause(8);
        const Watch::Ended playerOnBus = Watch::Reap(child, true);
        display.WatchStart(bare, child);
        Pause(1);
        const Watch::Ended window = Watch::Reap(child, true);
        if (player.PeakMiB > 0 && command.Ok) {
            ours.push_back(player.PeakMiB);
            theirs.push_back(command.PeakMiB);
            qt.push_back(window.PeakMiB);
            ratio.push_back(player.PeakMiB / command.PeakMiB);
            excess.push_back(player.PeakMiB - command.PeakMiB);
        }
        if (playerOnBus.PeakMiB > 0 && command.Ok) {
            onBus.push_back(playerOnBus.PeakMiB);
            busExcess.push_back(playerOnBus.PeakMiB - command.PeakMiB);
        }
        // Idle CPU: a two-second song, the list's end, the output's sleep a few seconds
        // later; then 10 s measured.
        for (const auto* program : {&nullIdle, &fileIdle, &bare}) {
            display.WatchStart(*program, child);
            Pause(program == &bare ? 1 : 7);
            const double before = Watch::ProcessCpu(child);
            Pause(10);
            const double used = Watch::ProcessCpu(child) - before;
            Watch::Reap(child, true);
            auto& into = program == &nullIdle ? nullCpu : program == &fileIdle ? fileCpu : bareCpu;
            into.push_back(used / 10 * 100);
        }
    }
    std::printf("real player process on Xvfb, %d rounds in turns; median [quartiles] (min-max)\n",
                rounds);
    std::printf("  peak RSS playing: player %s MiB, fluidsynth %s MiB, bare Qt window %s MiB\n",
                Watch::Text(ours, "%.1f").c_str(), Watch::Text(theirs, "%.1f").c_str(),
                Watch::Text(qt, "%.1f").c_str());
    std::printf("  ratio player/fluidsynth %s, player - fluidsynth %s MiB\n",
                Watch::Text(ratio).c_str(), Watch::Text(excess, "%.1f").c_str());
    std::printf("  with a session bus: player %s MiB, player - fluidsynth %s MiB\n",
                Watch::Text(onBus, "%.1f").c_str(), Watch::Text(busExcess, "%.1f").c_str());
    std::printf("  CPU %% over 10 s after the list's end: null device %s, file output %s, "
                "bare Qt window %s\n",
                Watch::Text(nullCpu).c_str(), Watch::Text(fileCpu).c_str(),
                Watch::Text(bareCpu).c_str());

    // Where the memory is: each process read while it plays (the null device renders faster
    // than real time, so the song is long enough to be still playing).
    const std::string longSong = folder + "/long.mid";
    Bench::WriteFile(longSong, Bench::BandSong(600));
    const std::string longList = folder + "/long.mdd";
    Bench::WriteFile(longList, Bench::PlayList("long", {longSong}));
    Watch::Program longPeer = peer;
    longPeer.Args.back() = longSong;
    const std::vector<std::pair<std::string, Watch::Program>> mapped = {
        {"player", {{argv[1]}, PlayerHome(folder, "long", longList, ""), ""}},
        {"player, bus", {{argv[1]}, PlayerHome(folder, "long-bus", longList, ""), bus.Address}},
        {"bare window", bare},
        {"fluidsynth", longPeer},
    };
    std::vector<std::pair<std::string, Mappings::Uses>> uses;
    for (const auto& [name, program] : mapped) {
        pid_t child = 0;
        if (program.Args.front() == "fluidsynth")
            child = Watch::Launch(program);
        else
            display.WatchStart(program, child);
        Pause(2);
        uses.emplace_back(name, Mappings::Read(child));
        Watch::Reap(child, true);
    }
    Mappings::PrintTable(uses, 40);
    std::system(("rm -rf " + folder).c_str());
    return 0;
}
