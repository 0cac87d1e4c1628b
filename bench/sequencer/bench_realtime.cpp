// What playing in real time costs, against rendering the same song flat out: the sequencer
// service playing through a sound server of the bench's own (PulseAudio, null sink) and into
// the real-time file output, against `fluidsynth -F` rendering the whole song and
// `fluidsynth -a pulseaudio` playing it to the same server, in turns, on songs of 1, 10 and
// 30 minutes. Real-time runs play a slice of the song from its start (Slice seconds); the
// command-line runs have their start taken off (a run on a tiny song, or a shorter run).
//
//   bench_realtime [TURNS] [SLICE_SECONDS]
#include "bench_support.h"
#include "null_output.h"
#include "sound_server.h"

#include "platform/mci/fluid_mci_service.h"
#include "platform/registry/registry_key.h"

#include "notice_recorder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Folder;

FluidMciService& Service() {
    return FluidMciService::Instance();
}

void Settings(const std::string& driver, const std::string& device) {
    RegistryKey key;
    key.Open(SequencerSettingsKeyPath);
    key.WriteText("AudioDriver", driver);
    key.WriteText("AudioDevice", device);
    key.WriteText("SoundFont", Bench::SoundFont);
    key.Close();
    Service().Shutdown();
}

void Idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Ours: the whole process's CPU per second while the song plays, its open done before.
double OurCost(const std::string& song, int slice) {
    MciDeviceId id = 0;
    if (Service().Open("sequencer", song.c_str(), id) != MCIERR_NONE) {
        std::fprintf(stderr, "cannot open %s\n", song.c_str());
        std::exit(1);
    }
    NoticeRecorder window;
    Idle(200);
    const double cpu = Bench::ProcessCpu();
    const double start = Bench::Now();
    Service().Play(id, &window);
    Idle(slice * 1000);
    const double used = Bench::ProcessCpu() - cpu;
    const double seconds = Bench::Now() - start;
    Service().Close(id);
    return used / seconds;
}

// fluidsynth -F: CPU per audio second of the whole song, its start taken off.
double RenderCost(const std::string& song, const std::string& tiny) {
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

// fluidsynth -a pulseaudio for slice seconds (or to its end), its CPU.
double PlayChild(const std::string& song, int slice) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execlp("fluidsynth", "fluidsynth", "-ni", "-q", "-r", "44100", "-a", "pulseaudio",
               Bench::SoundFont, song.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    const double end = Bench::Now() + slice;
    while (Bench::Now() < end) {
        if (wait4(pid, &status, WNOHANG, &usage) == pid)
            return Bench::CpuSeconds(usage);
        usleep(20000);
    }
    kill(pid, SIGTERM);
    wait4(pid, &status, 0, &usage);
    return Bench::CpuSeconds(usage);
}

// Its start taken off: a run of two seconds less.
double PeerPlayCost(const std::string& song, int slice) {
    const double start = PlayChild(song, 2);
    return (PlayChild(song, slice + 2) - start) / slice;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int turns = argc > 1 ? std::atoi(argv[1]) : 3;
    const int slice = argc > 2 ? std::atoi(argv[2]) : 15;
    Folder = Bench::SettleOnNullOutput();
    SoundServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "%s\n", server.Error().c_str());
        return 1;
    }
    const std::string tiny = Folder + "/tiny.mid";
    Bench::WriteFile(tiny, Bench::BandSong(1));
    std::printf("real-time cost, CPU s per audio s, %d turns of %d s slices; median [quartiles] "
                "(min-max); ratios within each turn\n",
                turns, slice);
    for (const int minutes : {1, 10, 30}) {
        const std::string song = Folder + "/band" + std::to_string(minutes) + ".mid";
        Bench::WriteFile(song, Bench::BandSong(minutes * 60));
        std::vector<double> pulse, file, render, peer, toRender, toPeer, fileToRender;
        for (int turn = 0; turn < turns; ++turn) {
            Settings("", "");
            const double p = OurCost(song, slice);
            const double r = RenderCost(song, tiny);
            Settings("file", Folder + "/out.raw");
            const double f = OurCost(song, slice);
            Service().Shutdown();
            const double q = PeerPlayCost(song, slice);
            pulse.push_back(p);
            file.push_back(f);
            render.push_back(r);
            peer.push_back(q);
            toRender.push_back(p / r);
            fileToRender.push_back(f / r);
            toPeer.push_back(p / q);
        }
        std::printf("  %2d min: ours via the server %s, ours to a file %s, fluidsynth -F %s, "
                    "fluidsynth -a pulseaudio %s\n",
                    minutes, Bench::Spread(pulse, "%.4f").c_str(),
                    Bench::Spread(file, "%.4f").c_str(), Bench::Spread(render, "%.4f").c_str(),
                    Bench::Spread(peer, "%.4f").c_str());
        std::printf("          server/-F %s, file/-F %s, server/fluidsynth-pulse %s\n",
                    Bench::Spread(toRender, "%.3f").c_str(),
                    Bench::Spread(fileToRender, "%.3f").c_str(),
                    Bench::Spread(toPeer, "%.3f").c_str());
        std::fflush(stdout);
        std::remove(song.c_str());
    }
    Service().Shutdown();
    std::system(("rm -rf " + Folder).c_str());
    return 0;
}
