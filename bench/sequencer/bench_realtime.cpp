// What playing in real time costs, against rendering the same song flat out: the sequencer
// service playing through a sound server of the bench's own (PulseAudio, null sink) and into
// the real-time file output, against `fluidsynth -F` rendering the whole song and
// `fluidsynth -a pulseaudio` playing it to the same server, in turns, on songs of 1, 10 and
// 30 minutes. Real-time runs play a slice of the song from its start (Slice seconds); the
// command-line runs have their start taken off (a run on a tiny song, or a shorter run).
//
// First of all, the first Play of a fresh process (this program run again), with the output
// made ready ahead and without.
//
// The ratios are to `fluidsynth -F` rendering the band's first two minutes (the slice's own
// pattern, repeated: the same sound at the same density, and long enough that the renderer's
// start, taken off, leaves a steady figure; a 15 s render alone costs about half a CPU second,
// of which its start is most); the whole song's rendering is printed beside.
//
// With --lengths, only ours through the server, on the 1- and the 30-minute song in turns:
// whether a long song costs more to play. With --file, only ours to a file and the `-F`
// render, in turns, at each length, and where a Pause and a Next show in the file: no
// server, no first Play, quicker.
//
//   bench_realtime [TURNS] [SLICE_SECONDS]
//   bench_realtime --lengths [TURNS] [SLICE_SECONDS]
//   bench_realtime --file [TURNS] [SLICE_SECONDS]
#include "bench_service.h"
#include "bench_support.h"
#include "null_output.h"
#include "sound_server.h"

#include "platform/mci/fluid_library.h"

#include "notice_recorder.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Folder;

using Bench::Idle;
using Bench::Service;
using Bench::Settings;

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

// One fresh process's first Play: Open and Play of a song to its first sound handed to the
// output, in ms; with prepare, PrepareOutput was called half a second before (as the player
// does once its window is painted).
int FirstPlay(bool prepare) {
    const char* driver = std::getenv("FIRST_PLAY_DRIVER");
    Settings(driver ? driver : "", driver ? "null" : "");
    if (prepare)
        Service().PrepareOutput();
    Idle(500);
    std::atomic<double> heard{0};
    const std::string song = Folder + "/first.mid";
    Bench::WriteFile(song, Bench::BandSong(5));
    const double start = Bench::Now();
    MciDeviceId id = 0;
    Service().Open("sequencer", song.c_str(), id);
    Service().Engine().SetRenderObserver([&heard](const float* l, const float*, int n) {
        for (int i = 0; i < n && heard.load() == 0; ++i) {
            if (std::fabs(l[i]) > 1e-3f)
                heard.store(Bench::Now());
        }
    });
    NoticeRecorder window;
    Service().Play(id, &window);
    while (heard.load() == 0 && Bench::Now() - start < 5)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    std::printf("%.2f\n", (heard.load() - start) * 1000);
    Service().Engine().SetRenderObserver({});
    Service().Close(id);
    Service().Shutdown();
    return 0;
}

// Runs this program again for one first Play, and answers its figure.
double FirstPlayChild(const char* self, bool prepare) {
    const std::string command = std::string(self) + " --first-play " + (prepare ? "1" : "0");
    FILE* pipe = popen(command.c_str(), "r");
    double ms = -1;
    if (pipe != nullptr) {
        if (std::fscanf(pipe, "%lf", &ms) != 1)
            ms = -1;
        pclose(pipe);
    }
    return ms;
}

// Ours through the server on the shortest and the longest song, in turns.
int Lengths(int turns, int slice) {
    SoundServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "%s\n", server.Error().c_str());
        return 1;
    }
    const std::string shortSong = Folder + "/band1.mid", longSong = Folder + "/band30.mid";
    Bench::WriteFile(shortSong, Bench::BandSong(60));
    Bench::WriteFile(longSong, Bench::BandSong(30 * 60));
    std::vector<double> shortCost, longCost, ratio;
    for (int turn = 0; turn < turns; ++turn) {
        Settings("", "");
        const double s = OurCost(shortSong, slice);
        Settings("", "");
        const double l = OurCost(longSong, slice);
        shortCost.push_back(s);
        longCost.push_back(l);
        ratio.push_back(l / s);
    }
    std::printf("ours via the server, CPU s per audio s, %d turns of %d s: 1 min %s, 30 min %s, "
                "30/1 %s\n",
                turns, slice, Bench::Spread(shortCost, "%.4f").c_str(),
                Bench::Spread(longCost, "%.4f").c_str(), Bench::Spread(ratio, "%.3f").c_str());
    Service().Shutdown();
    return 0;
}

// Notes one after the other with no gap: with reverb and chorus off, the sound in the file
// stops only where a command stops it.
std::string HeldSong() {
    Smf::Track tempo;
    tempo.Tempo(0, 500000).End(480 * 8);
    Smf::Track track;
    track.Program(0, 0, 16);
    for (int beat = 0; beat < 8; ++beat)
        track.NoteOn(0, 0, 60 + beat % 3).NoteOff(480, 0, 60 + beat % 3);
    track.End();
    return Smf::File({tempo, track});
}

// The left channel of a raw 16-bit stereo file.
std::vector<int> LeftSamples(const std::string& path) {
    std::vector<int> samples;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return samples;
    unsigned char frame[4];
    while (std::fread(frame, 1, 4, file) == 4)
        samples.push_back(static_cast<std::int16_t>(frame[0] | frame[1] << 8));
    std::fclose(file);
    return samples;
}

// From from on, the first frame with sound, or (quiet) the first of 10 ms of silence.
long Find(const std::vector<int>& s, long from, bool quiet) {
    long run = 0;
    for (long i = std::max(from, 0L); i < static_cast<long>(s.size()); ++i) {
        if (!quiet && s[static_cast<std::size_t>(i)] != 0)
            return i;
        run = s[static_cast<std::size_t>(i)] == 0 ? run + 1 : 0;
        if (quiet && run == 441)
            return i - run + 1;
    }
    return -1;
}

// Where a Pause and a Next show in the file against their wall time, in ms, the song's start
// (put by its Play at the frame due then) taken as the time of its Play; commands at 700 ms
// and 13 ms more each turn, so that they fall at every place in a block.
void FileCommands(int turns) {
    std::vector<double> pause, cut, next;
    const std::string first = Folder + "/held.mid", second = Folder + "/next.mid";
    Bench::WriteFile(first, HeldSong());
    Bench::WriteFile(second, HeldSong());
    for (int turn = 0; turn < turns; ++turn) {
        for (const bool isNext : {false, true}) {
            const std::string out = Folder + "/commands.raw";
            std::remove(out.c_str());
            Settings("file", out);
            NoticeRecorder window;
            MciDeviceId id = 0;
            Service().Open("sequencer", first.c_str(), id);
            // The SoundFont's own reverb send would ring on after the fade.
            Fluid().synth_reverb_on(Service().Engine().Synthesizer(), -1, 0);
            Fluid().synth_chorus_on(Service().Engine().Synthesizer(), -1, 0);
            Idle(150);
            const double played = Bench::Now();
            Service().Play(id, &window);
            Idle(700 + 13 * turn);
            const double commanded = Bench::Now();
            double nextPlayed = commanded;
            if (isNext) {
                Service().Close(id);
                Idle(100); // the two songs told apart by the silence between them
                Service().Open("sequencer", second.c_str(), id);
                nextPlayed = Bench::Now();
                Service().Play(id, &window);
            } else {
                Service().Pause(id);
            }
            Idle(300);
            Service().Close(id);
            Service().Shutdown();
            const std::vector<int> s = LeftSamples(out);
            const long start = Find(s, 0, false), end = Find(s, start, true);
            if (start < 0 || end < 0)
                continue;
            const auto late = [&](long frame, double from) {
                return (static_cast<double>(frame - start) / Bench::SampleRate - (from - played)) *
                       1000;
            };
            if (isNext) {
                cut.push_back(late(end, commanded));
                const long again = Find(s, end, false);
                if (again >= 0)
                    next.push_back(late(again, nextPlayed));
            } else {
                pause.push_back(late(end, commanded));
            }
        }
    }
    std::printf("in the file, after the command's time, ms, %d turns: Pause to the fade's end %s, "
                "Close to the song cut %s, the next song's Play to its first sound %s\n",
                turns, Bench::Spread(pause, "%.1f").c_str(), Bench::Spread(cut, "%.1f").c_str(),
                Bench::Spread(next, "%.1f").c_str());
    std::fflush(stdout);
}

// Ours to a file against `fluidsynth -F` of the band's first two minutes, in turns.
int FileOnly(int turns, int slice) {
    FileCommands(2 * turns + 1);
    const std::string tiny = Folder + "/tiny.mid";
    Bench::WriteFile(tiny, Bench::BandSong(1));
    const std::string prefix = Folder + "/prefix.mid";
    Bench::WriteFile(prefix, Bench::BandSong(std::max(slice, 120)));
    std::printf("ours to a file, CPU s per audio s, %d turns of %d s slices; median [quartiles] "
                "(min-max); ratios within each turn\n",
                turns, slice);
    for (const int minutes : {1, 10, 30}) {
        const std::string song = Folder + "/band" + std::to_string(minutes) + ".mid";
        Bench::WriteFile(song, Bench::BandSong(minutes * 60));
        std::vector<double> file, render, ratio;
        for (int turn = 0; turn < turns; ++turn) {
            Settings("file", Folder + "/out.raw");
            const double f = OurCost(song, slice);
            Service().Shutdown();
            const double r = Bench::OfflineRenderCost(Folder, prefix, tiny);
            file.push_back(f);
            render.push_back(r);
            ratio.push_back(f / r);
        }
        std::printf("  %2d min: ours to a file %s, fluidsynth -F its first two minutes %s, "
                    "file/-F %s\n",
                    minutes, Bench::Spread(file, "%.4f").c_str(),
                    Bench::Spread(render, "%.4f").c_str(), Bench::Spread(ratio, "%.3f").c_str());
        std::fflush(stdout);
        std::remove(song.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 2 && std::string(argv[1]) == "--first-play") {
        Folder = Bench::SettleOnNullOutput();
        const int result = FirstPlay(std::atoi(argv[2]) != 0);
        std::system(("rm -rf " + Folder).c_str());
        return result;
    }
    if (argc > 1 && std::string(argv[1]) == "--lengths") {
        Folder = Bench::SettleOnNullOutput();
        const int result =
            Lengths(argc > 2 ? std::atoi(argv[2]) : 6, argc > 3 ? std::atoi(argv[3]) : 20);
        std::system(("rm -rf " + Folder).c_str());
        return result;
    }
    if (argc > 1 && std::string(argv[1]) == "--file") {
        Folder = Bench::SettleOnNullOutput();
        const int result =
            FileOnly(argc > 2 ? std::atoi(argv[2]) : 5, argc > 3 ? std::atoi(argv[3]) : 15);
        std::system(("rm -rf " + Folder).c_str());
        return result;
    }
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
    {
        // The monitor recorded meanwhile: a null sink with nothing that asks for a short
        // latency takes seconds to notice a new stream's wish, where a sound card's sink
        // answers at once.
        server.StartRecording();
        std::vector<double> prepared, cold, ratio;
        for (int turn = 0; turn < 4 * turns + 1; ++turn) {
            const double p = FirstPlayChild(argv[0], true);
            const double c = FirstPlayChild(argv[0], false);
            prepared.push_back(p);
            cold.push_back(c);
            ratio.push_back(p / c);
        }
        std::printf("first Play of a fresh process to its first sound, ms, %d turns: made ready "
                    "ahead %s, opened at that Play %s, ratio %s\n",
                    4 * turns + 1, Bench::Spread(prepared, "%.2f").c_str(),
                    Bench::Spread(cold, "%.2f").c_str(), Bench::Spread(ratio, "%.3f").c_str());
        std::fflush(stdout);
        server.StopRecording();
    }
    std::printf("real-time cost, CPU s per audio s, %d turns of %d s slices; median [quartiles] "
                "(min-max); ratios within each turn\n",
                turns, slice);
    for (const int minutes : {1, 10, 30}) {
        const std::string song = Folder + "/band" + std::to_string(minutes) + ".mid";
        Bench::WriteFile(song, Bench::BandSong(minutes * 60));
        // The band's start, rendered flat out: the same sound as the real-time runs play (the
        // band repeats a pattern from its start), over two minutes at least.
        const std::string prefix = Folder + "/prefix.mid";
        Bench::WriteFile(prefix, Bench::BandSong(std::max(slice, 120)));
        std::vector<double> pulse, file, render, sliceRender, peer, toRender, toPeer, fileToRender;
        for (int turn = 0; turn < turns; ++turn) {
            Settings("", "");
            const double p = OurCost(song, slice);
            const double r = Bench::OfflineRenderCost(Folder, song, tiny);
            const double sr = Bench::OfflineRenderCost(Folder, prefix, tiny);
            Settings("file", Folder + "/out.raw");
            const double f = OurCost(song, slice);
            Service().Shutdown();
            const double q = PeerPlayCost(song, slice);
            pulse.push_back(p);
            file.push_back(f);
            render.push_back(r);
            sliceRender.push_back(sr);
            peer.push_back(q);
            toRender.push_back(p / sr);
            fileToRender.push_back(f / sr);
            toPeer.push_back(p / q);
        }
        std::printf("  %2d min: ours via the server %s, ours to a file %s, fluidsynth -F the "
                    "whole song %s, its first two minutes %s, fluidsynth -a pulseaudio %s\n",
                    minutes, Bench::Spread(pulse, "%.4f").c_str(),
                    Bench::Spread(file, "%.4f").c_str(), Bench::Spread(render, "%.4f").c_str(),
                    Bench::Spread(sliceRender, "%.4f").c_str(),
                    Bench::Spread(peer, "%.4f").c_str());
        std::printf("          server/-F start %s, file/-F start %s, server/fluidsynth-pulse %s\n",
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
