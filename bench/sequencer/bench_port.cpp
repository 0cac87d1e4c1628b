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

// A port that takes every message and sends it nowhere: the port output's own cost, without a
// MIDI system's under it (the ALSA sequencer takes a message in a call and runs no thread of
// ours; RtMidi's JACK client is woken by the server every cycle).
class DroppingPort : public MidiOut::MidiPort {
public:
    std::vector<std::string> Ports() override { return {Name}; }
    MidiOut::PortResult Open(const std::string& name) override {
        Opened = true;
        return {MidiOut::PortStatus::Ok, name};
    }
    MidiOut::PortResult Send(std::span<const unsigned char> /*message*/) override {
        return {MidiOut::PortStatus::Ok, Name};
    }
    void Close() override { Opened = false; }
    bool IsOpen() const override { return Opened; }
    bool Gone() override { return false; }

    static constexpr char Name[] = "nowhere";

private:
    bool Opened = false;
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
    // On three clocks: the server's frames (a dummy server without real-time priority falls
    // behind the clock on a busy machine, and the frames drift); the steady clock when the
    // recorder saw each message's cycle (a late cycle shows, no drift, but the recorder's own
    // lateness in waking shows too); and the server's own reckoning of its frames against the
    // clock, which follows its cycles' start without either.
    std::vector<double> onFrames, onClock, onServerClock, atHandOver, woke;
    const std::size_t firstHanded = MidiOut::PortCleanStart().size();
    for (std::size_t i = 0; i < ideal.size() && firstHanded + i < handed.size(); ++i)
        atHandOver.push_back((handed[firstHanded + i] - handed[firstHanded]) * 1000.0 - ideal[i]);
    for (std::size_t i = 0; i < ideal.size() && first + i < arrivals.size(); ++i) {
        const auto frames =
            static_cast<std::int32_t>(arrivals[first + i].Frame - arrivals[first].Frame);
        onFrames.push_back(1000.0 * frames / recorder.SampleRate() - ideal[i]);
        onClock.push_back((arrivals[first + i].Seen - arrivals[first].Seen) * 1000.0 - ideal[i]);
        onServerClock.push_back((arrivals[first + i].Played - arrivals[first].Played) * 1000.0 -
                                ideal[i]);
        woke.push_back((arrivals[first + i].Seen - arrivals[first + i].Played) * 1000.0);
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
          std::pair{"server's clock of the frame", onServerClock},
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
    // The two clocks are the same clock when the recorder wakes a little after its cycle's
    // frame time by the server's reckoning, never before.
    std::printf("  the recorder woke after its cycle's time by the server's clock: median %.3f ms, "
                "p99 %.3f ms, min %.3f ms\n",
                Bench::Median(woke), Bench::Quantile(woke, 0.99),
                *std::min_element(woke.begin(), woke.end()));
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

// The name the thread goes by (its first 15 bytes).
std::string ThreadName(int thread) {
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

struct Used {
    double Process = 0;  // CPU s per audio s of the whole process
    double Own = 0;      // of the threads made since the song was opened
    std::string Threads; // the threads that used a thousandth of a core or more, and how much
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
    std::string busy;
    for (const auto& [thread, seconds] : ThreadCpu()) {
        const auto then = threads.find(thread);
        const double spent = seconds - (then != threads.end() ? then->second : 0.0);
        if (spent / took >= 0.001) {
            char share[96];
            std::snprintf(share, sizeof share, "%s%s%s %.2f %%", busy.empty() ? "" : ", ",
                          ThreadName(thread).c_str(), before.count(thread) != 0 ? "" : "*",
                          100.0 * spent / took);
            busy += share;
        }
        if (before.count(thread) == 0)
            own += spent;
    }
    Service().Close(id);
    return {used / took, own / took, busy};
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

void Costs(JackMidiRecorder& recorder, const char* songName, const std::string& song, int turns,
           int slice) {
    const std::string path = WriteSong("cost.mid", song);
    // Through the JACK port; through a port that drops what it is sent; the built-in
    // synthesiser to the silent output; and the built-in synthesiser to the same JACK server as
    // audio (FluidSynth's own JACK driver), whose client the server wakes every cycle as it
    // wakes the port's. Each port arm is set against each synthesiser arm.
    enum class Plays { JackPort, DroppingPort, Synthesiser };
    struct Arm {
        const char* Name;
        Plays Output;
        const char* Driver; // the built-in synthesiser's
        std::vector<double> Process, Own;
        std::string Threads;
    } arms[] = {
        {"through the JACK port", Plays::JackPort, "", {}, {}, {}},
        {"through a port that drops it all", Plays::DroppingPort, "", {}, {}, {}},
        {"the built-in synthesiser to the silent output", Plays::Synthesiser, "none", {}, {}, {}},
        {"the built-in synthesiser to JACK audio", Plays::Synthesiser, "jack", {}, {}, {}}};
    constexpr int PortArms = 2;
    constexpr int ArmCount = 4;
    std::vector<double> ratio[PortArms][ArmCount - PortArms];
    std::vector<double> ownRatio[PortArms][ArmCount - PortArms];
    std::vector<double> idle;
    for (int turn = 0; turn < turns; ++turn) {
        const double b = Baseline(slice);
        idle.push_back(b);
        Used used[ArmCount];
        for (int a = 0; a < ArmCount; ++a) {
            Arm& arm = arms[a];
            const bool dropping = arm.Output == Plays::DroppingPort;
            if (dropping)
                Service().SetPortOpener([](const std::string&, MidiOut::PortResult& result) {
                    auto port = std::make_unique<DroppingPort>();
                    result = port->Open(DroppingPort::Name);
                    return port;
                });
            Settings(arm.Driver, arm.Output == Plays::JackPort ? recorder.PortName()
                                 : dropping                    ? DroppingPort::Name
                                                               : "");
            used[a] = Cost(path, slice);
            if (dropping)
                Service().SetPortOpener(MidiOut::OpenSystemPort);
            arm.Process.push_back(used[a].Process - b);
            arm.Own.push_back(used[a].Own);
            arm.Threads = used[a].Threads;
        }
        for (int p = 0; p < PortArms; ++p)
            for (int a = PortArms; a < ArmCount; ++a) {
                ratio[p][a - PortArms].push_back((used[p].Process - b) / (used[a].Process - b));
                ownRatio[p][a - PortArms].push_back(used[p].Own / used[a].Own);
            }
    }
    std::printf("cost, %s, CPU s per audio s less the idle process's (the recording client: %s), "
                "%d turns of %d s; and of the output's own threads:\n",
                songName, Bench::Spread(idle, "%.4f").c_str(), turns, slice);
    for (const Arm& arm : arms)
        std::printf("  %-46s %s; own threads %s\n    threads of a core, the last turn (* made "
                    "for the song): %s\n",
                    arm.Name, Bench::Spread(arm.Process, "%.4f").c_str(),
                    Bench::Spread(arm.Own, "%.4f").c_str(), arm.Threads.c_str());
    for (int p = 0; p < PortArms; ++p)
        for (int a = PortArms; a < ArmCount; ++a)
            std::printf("  %s against %s: %s; own threads %s\n", arms[p].Name, arms[a].Name,
                        Bench::Spread(ratio[p][a - PortArms], "%.3f").c_str(),
                        Bench::Spread(ownRatio[p][a - PortArms], "%.3f").c_str());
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
    Costs(*recorder, "band song", Bench::BandSong(minutes * 60), turns, slice);
    Costs(*recorder, "the band in twelve parts", Bench::BandSong(minutes * 60, false, true), turns,
          slice);
    Timing(*recorder, minutes);
    Service().Shutdown();
    recorder.reset();
    server.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
    return 0;
}
