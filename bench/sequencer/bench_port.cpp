// bench_port: the sequencer service playing through a JACK MIDI port, on a JACK server of its
// own (the dummy driver, 48 kHz, 64-frame cycles) with a recording client on the port.
//   - timing: every event of a long band song at the port against its ideal time from the
//     tempo map, the constant latency (the median error) taken away: median, p99 and max of
//     what is left, and how many events arrived of how many sent; the same where the service
//     hands each message over to RtMidi's port (our own timing, whatever the server's);
//   - cost: CPU s per audio s of the whole process playing a slice of the song through the
//     port, against the built-in synthesiser playing the same slice to the silent output and
//     to the same JACK server as audio, in turns; and the same of the threads the output made for
//     the song alone (the port's clock and RtMidi's JACK client, or the synthesiser's output
//     thread), which leaves out the module's (the recording client's JACK thread, which a connected
//     port makes busier);
//   - first note: Play to the first note's arrival at the port, the song opened just before
//     (its clean start still on its way) and opened a while before.
// build/bench/sequencer/bench_port [MINUTES] [TURNS] [SLICE_SECONDS]
#include "platform/mci/port_clean_start.h"
#include "platform/mci/port_output.h"

#include "midi/smf_walk.h"

#include "bench_service.h"
#include "bench_support.h"
#include "jack_server.h"
#include "notice_recorder.h"
#include "null_output.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace {

std::string Folder;

using Bench::Idle;
using Bench::Service;

// The built-in synthesiser on driver, or the port the songs play through.
void Settings(const std::string& driver, const std::string& port) {
    Bench::Settings(driver, "", port);
}

// The song's channel events: their ticks (the tempo is one throughout: 120 a minute).
struct ChannelTicks : Midi::SmfVisitor {
    std::vector<std::int64_t> Ticks;
    Midi::Step OnEvent(const Midi::SmfEvent& event) {
        if (event.IsChannel())
            Ticks.push_back(event.Tick);
        return Midi::Step::Go;
    }
};

std::string WriteSong(const std::string& name, const std::string& bytes) {
    const std::string path = Folder + "/" + name;
    Bench::WriteFile(path, bytes);
    return path;
}

// The system's port the service opens, with the steady clock's time of each message it takes.
class TimedPort : public MidiOut::MidiPort {
public:
    explicit TimedPort(std::unique_ptr<MidiOut::MidiPort> port) : Port(std::move(port)) {}
    std::vector<std::string> Ports() override { return Port->Ports(); }
    MidiOut::PortResult Open(const std::string& name) override { return Port->Open(name); }
    MidiOut::PortResult Send(std::span<const unsigned char> message) override {
        const MidiOut::PortResult sent = Port->Send(message);
        if (sent.Ok()) {
            std::lock_guard<std::mutex> lock(HandedLock);
            Handed.push_back(Bench::Now());
        }
        return sent;
    }
    void Close() override { Port->Close(); }
    bool IsOpen() const override { return Port->IsOpen(); }
    bool Gone() override { return Port->Gone(); }

    static std::vector<double> Times() {
        std::lock_guard<std::mutex> lock(HandedLock);
        return Handed;
    }
    static void Forget() {
        std::lock_guard<std::mutex> lock(HandedLock);
        Handed.clear();
    }

private:
    std::unique_ptr<MidiOut::MidiPort> Port;
    static inline std::mutex HandedLock;
    static inline std::vector<double> Handed;
};

void Timing(JackMidiRecorder& recorder, int minutes) {
    const std::string bytes = Bench::BandSong(minutes * 60);
    ChannelTicks song;
    Midi::WalkSmf(bytes, song);
    std::vector<double> ideal;
    for (const std::int64_t tick : song.Ticks)
        ideal.push_back(static_cast<double>(tick) * 500.0 / 480.0);
    std::sort(ideal.begin(), ideal.end());
    Service().SetPortOpener([](const std::string& name, MidiOut::PortResult& result) {
        std::unique_ptr<MidiOut::MidiPort> port = MidiOut::OpenSystemPort(name, result);
        return port ? std::make_unique<TimedPort>(std::move(port)) : nullptr;
    });
    TimedPort::Forget();
    Settings("", recorder.PortName());
    const std::size_t before = recorder.Count();
    MciDeviceId id = 0;
    const MciError opened = Service().Open("sequencer", WriteSong("timing.mid", bytes).c_str(), id);
    if (opened != MCIERR_NONE) {
        char text[MciErrorTextLength];
        Service().GetErrorText(opened, text, sizeof text);
        std::printf("timing: the song did not open: %s\n", text);
        return;
    }
    Idle(500);
    NoticeRecorder window;
    Service().Play(id, &window);
    const bool ended = window.WaitForNotices(1, (minutes * 60 + 30) * 1000);
    const unsigned code = ended ? window.Notices[0].Code : 0;
    Service().Close(id);
    Idle(500);
    Service().SetPortOpener(MidiOut::OpenSystemPort);
    const auto arrivals = recorder.Arrivals();
    const std::vector<double> handed = TimedPort::Times();
    // The clean start came first, before the song; the silencing after it.
    const std::size_t first = before + MidiOut::PortCleanStart().size();
    // On two clocks: the server's frames (a dummy server without real-time priority falls
    // behind the clock on a busy machine, and the frames drift), and the steady clock when the
    // recorder saw each message's cycle (a late cycle shows, no drift).
    std::vector<double> onFrames, onClock, atHandOver;
    const std::size_t firstHanded = MidiOut::PortCleanStart().size();
    for (std::size_t i = 0; i < ideal.size() && firstHanded + i < handed.size(); ++i)
        atHandOver.push_back((handed[firstHanded + i] - handed[firstHanded]) * 1000.0 - ideal[i]);
    for (std::size_t i = 0; i < ideal.size() && first + i < arrivals.size(); ++i) {
        const auto frames =
            static_cast<std::int32_t>(arrivals[first + i].Frame - arrivals[first].Frame);
        onFrames.push_back(1000.0 * frames / recorder.SampleRate() - ideal[i]);
        onClock.push_back((arrivals[first + i].Seen - arrivals[first].Seen) * 1000.0 - ideal[i]);
    }
    if (code != MCI_NOTIFY_SUCCESSFUL || onFrames.empty()) {
        std::printf("timing: the song did not play through (notice %u, %zu events arrived)\n", code,
                    arrivals.size() - before);
        return;
    }
    const std::size_t arrived = arrivals.size() - first;
    std::printf("timing, %d-minute band song, %zu events: arrived %zu (with the silencing at its "
                "end and at its close, 48 each)\n",
                minutes, ideal.size(), arrived);
    for (const auto& [name, errors] :
         {std::pair{"server's frames", onFrames}, std::pair{"steady clock at the cycle", onClock},
          std::pair{"steady clock at the hand-over", atHandOver}}) {
        if (errors.empty())
            continue;
        const double latency = Bench::Median(errors);
        std::vector<double> left;
        for (const double error : errors)
            left.push_back(std::fabs(error - latency));
        std::printf("  on the %s: latency %.2f ms, error less it: median %.3f ms, p99 %.3f ms, "
                    "max %.3f ms\n",
                    name, latency, Bench::Median(left), Bench::Quantile(left, 0.99),
                    *std::max_element(left.begin(), left.end()));
    }
    std::fflush(stdout);
}

// CPU s of each of the process's threads so far, by thread id (the scheduler's count).
std::map<int, double> ThreadCpu() {
    std::map<int, double> cpu;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream in(entry.path() / "schedstat");
        double ns = 0;
        if (in >> ns)
            cpu[std::stoi(entry.path().filename().string())] = ns / 1e9;
    }
    return cpu;
}

struct Used {
    double Process = 0; // CPU s per audio s of the whole process
    double Own = 0;     // of the threads made since the song was opened
};

// CPU s per audio s playing slice seconds of the song.
Used Cost(const std::string& path, int slice) {
    const std::map<int, double> before = ThreadCpu();
    MciDeviceId id = 0;
    Service().Open("sequencer", path.c_str(), id);
    NoticeRecorder window;
    Service().Play(id, &window);
    Idle(1000);
    const std::map<int, double> threads = ThreadCpu();
    const double cpu = Bench::ProcessCpu();
    const double start = Bench::Now();
    Idle(slice * 1000);
    const double used = Bench::ProcessCpu() - cpu;
    const double took = Bench::Now() - start;
    double own = 0;
    for (const auto& [thread, seconds] : ThreadCpu()) {
        if (before.count(thread) != 0)
            continue;
        const auto then = threads.find(thread);
        own += seconds - (then != threads.end() ? then->second : 0.0);
    }
    Service().Close(id);
    return {used / took, own / took};
}

// CPU s per s of the whole process with nothing playing: the recording client's JACK thread
// (the module's, not ours) runs every cycle all the same.
double Baseline(int slice) {
    Service().Shutdown();
    Idle(500);
    const double cpu = Bench::ProcessCpu();
    const double start = Bench::Now();
    Idle(slice * 1000);
    return (Bench::ProcessCpu() - cpu) / (Bench::Now() - start);
}

void Costs(JackMidiRecorder& recorder, int minutes, int turns, int slice) {
    const std::string path = WriteSong("cost.mid", Bench::BandSong(minutes * 60));
    // Through the port; the built-in synthesiser to the silent output; and the built-in
    // synthesiser to the same JACK server as audio (FluidSynth's own JACK driver), whose
    // client the server wakes every cycle as it wakes the port's.
    struct Arm {
        const char* Name;
        const char* Driver;
        bool Port;
        std::vector<double> Process, Own, Ratio, OwnRatio;
    } arms[] = {{"through the port", "", true, {}, {}, {}, {}},
                {"the built-in synthesiser to the silent output", "none", false, {}, {}, {}, {}},
                {"the built-in synthesiser to JACK audio", "jack", false, {}, {}, {}, {}}};
    std::vector<double> idle;
    for (int turn = 0; turn < turns; ++turn) {
        const double b = Baseline(slice);
        idle.push_back(b);
        Used used[3];
        for (int a = 0; a < 3; ++a) {
            Settings(arms[a].Driver, arms[a].Port ? recorder.PortName() : "");
            used[a] = Cost(path, slice);
            arms[a].Process.push_back(used[a].Process - b);
            arms[a].Own.push_back(used[a].Own);
        }
        for (int a = 1; a < 3; ++a) {
            arms[a].Ratio.push_back((used[0].Process - b) / (used[a].Process - b));
            arms[a].OwnRatio.push_back(used[0].Own / used[a].Own);
        }
    }
    std::printf("cost, CPU s per audio s less the idle process's (the recording client: %s), %d "
                "turns of %d s; and of the output's own threads:\n",
                Bench::Spread(idle, "%.4f").c_str(), turns, slice);
    for (const Arm& arm : arms)
        std::printf("  %-46s %s; own threads %s\n", arm.Name,
                    Bench::Spread(arm.Process, "%.4f").c_str(),
                    Bench::Spread(arm.Own, "%.4f").c_str());
    for (int a = 1; a < 3; ++a)
        std::printf("  the port against %s: %s; own threads %s\n", arms[a].Name,
                    Bench::Spread(arms[a].Ratio, "%.3f").c_str(),
                    Bench::Spread(arms[a].OwnRatio, "%.3f").c_str());
    std::fflush(stdout);
}

// Play to the first note-on at the port, in ms of the server's frames.
double FirstNote(JackMidiRecorder& recorder, const std::string& path, bool openedBefore) {
    MciDeviceId id = 0;
    Service().Open("sequencer", path.c_str(), id);
    if (openedBefore)
        Idle(500);
    const std::size_t before = recorder.Count();
    const std::uint32_t played = recorder.Now();
    NoticeRecorder window;
    Service().Play(id, &window);
    double ms = -1;
    const double start = Bench::Now();
    while (ms < 0 && Bench::Now() - start < 5) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const auto arrivals = recorder.Arrivals();
        for (std::size_t i = before; i < arrivals.size() && ms < 0; ++i) {
            const auto& bytes = arrivals[i].Bytes;
            if (bytes.size() == 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] != 0)
                ms = 1000.0 * static_cast<std::int32_t>(arrivals[i].Frame - played) /
                     recorder.SampleRate();
        }
    }
    Service().Close(id);
    Idle(100);
    return ms;
}

void FirstNotes(JackMidiRecorder& recorder, int turns) {
    Settings("", recorder.PortName());
    const std::string path = WriteSong("first.mid", Bench::BandSong(10));
    std::vector<double> atOnce, before;
    for (int turn = 0; turn < turns; ++turn) {
        atOnce.push_back(FirstNote(recorder, path, false));
        before.push_back(FirstNote(recorder, path, true));
    }
    std::printf("Play to the first note at the port, ms, %d turns: opened just before (its clean "
                "start on its way) %s, opened half a second before %s\n",
                turns, Bench::Spread(atOnce, "%.2f").c_str(),
                Bench::Spread(before, "%.2f").c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 10;
    const int turns = argc > 2 ? std::atoi(argv[2]) : 5;
    const int slice = argc > 3 ? std::atoi(argv[3]) : 15;
    Folder = Bench::SettleOnNullOutput();
    std::signal(SIGPIPE, SIG_IGN);
    JackServer server;
    const std::string error = server.Start(48000, 64);
    if (!error.empty()) {
        std::fprintf(stderr, "no JACK server: %s\n", error.c_str());
        return 1;
    }
    auto recorder = std::make_unique<JackMidiRecorder>("bench-module");
    if (!recorder->Error().empty()) {
        std::fprintf(stderr, "%s\n", recorder->Error().c_str());
        return 1;
    }
    FirstNotes(*recorder, 4 * turns + 1);
    Costs(*recorder, minutes, turns, slice);
    Timing(*recorder, minutes);
    Service().Shutdown();
    recorder.reset();
    server.Stop();
    std::system(("rm -rf " + Folder).c_str());
    return 0;
}
