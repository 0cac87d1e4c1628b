// The seek on a 30-minute dense song (bench_support.h's DenseSong: about 400 events a second),
// to points about its middle, while it plays, against a play of the same song from its start,
// in turns (A B A B), on ALSA's null device (rendering flat out):
//   the call        the Seek call, and the part of it spent holding the render lock;
//   first sound     from the call to the first rendered block with sound at the new place, in
//                   wall time, for a seek onto a beat, where the band strikes: the seek's own
//                   time; and for a seek between two notes, whose first sound also waits for
//                   the song's next note (the null device renders flat out, so a note 60 ms
//                   of song away comes a few milliseconds later);
//   the play        the peer: Play on the song just opened at its start (whose player reads
//                   the song in its first block), the same times.
// With --resume, instead: a pause and a Play again on the "none" output (MeasureResume).
// Prints the median, quartiles and range, p99, and the median of the turns' ratios.
#include "bench_service.h"
#include "bench_support.h"
#include "null_output.h"

#include "notice_recorder.h"

#include <QCoreApplication>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Bench::Now;
using Bench::Open;
using Bench::Service;

constexpr int Seconds = 30 * 60;
constexpr int Turns = 201;

// Waits for the first block with sound after Arm, called once the command has returned; the
// block that may have been under way meanwhile is skipped, so the times are upper bounds.
class FirstSound {
public:
    FirstSound() {
        Service().Engine().SetRenderObserver([this](const float* l, const float* r, int n) {
            if (!Armed.load())
                return;
            if (Skip.exchange(false))
                return;
            bool sound = false;
            for (int i = 0; i < n && !sound; ++i)
                sound = std::fabs(l[i]) > 1e-4f || std::fabs(r[i]) > 1e-4f;
            if (!sound)
                return;
            At.store(Now());
            Armed.store(false);
        });
    }
    ~FirstSound() { Service().Engine().SetRenderObserver({}); }

    void Arm() {
        Skip.store(true);
        Armed.store(true);
    }
    // Wall seconds at the first sound; -1 when none came within 5 s.
    double Wait() {
        const double start = Now();
        while (Armed.load() && Now() - start < 5)
            std::this_thread::yield();
        if (Armed.exchange(false))
            return -1;
        return At.load();
    }

private:
    std::atomic<bool> Armed{false};
    std::atomic<bool> Skip{false};
    std::atomic<double> At{0};
};

void Print(const char* name, const std::vector<double>& values, const char* format = "%.3f") {
    std::printf("  %-40s %s\n", name, Bench::SpreadP99(values, format).c_str());
}

// The whole measure on one song.
void Measure(const std::string& path, const char* kind) {
    NoticeRecorder window;
    std::printf("seek on a %d-minute %s song (%lld bytes), %s, 44100 Hz, %u cores, %d turns\n",
                Seconds / 60, kind, static_cast<long long>(Bench::FileSize(path)), Bench::SoundFont,
                std::thread::hardware_concurrency(), Turns);
    const double openStart = Now();
    MciDeviceId id = Open(path);
    std::printf("  the open (check, words, chase): %.1f ms\n", (Now() - openStart) * 1000);
    FirstSound first;
    Service().Play(id, &window);
    std::vector<double> call, held, seekFirst, betweenFirst, playCall, playFirst, ratio;
    MciSongTimes times;
    Service().GetTimes(id, times);
    // The band strikes on every beat (half a second); the middle, rounded down to a beat.
    constexpr std::int64_t Beat = 500'000;
    const std::int64_t middle = times.Length / 2 / Beat * Beat;
    // Seeks there and returns the wall time from the call to the first sound.
    const auto seek = [&](std::int64_t target, bool record) {
        window.Linger(5);
        const double start = Now();
        Service().Seek(id, target);
        const double seekCall = Now() - start;
        first.Arm();
        const double at = first.Wait();
        if (record) {
            call.push_back(seekCall * 1000);
            held.push_back(Service().LastSeekHeld() * 1000);
        }
        return (at - start) * 1000;
    };
    for (int turn = 0; turn < Turns; ++turn) {
        // About the middle, never twice at one point, back and on by turns.
        const std::int64_t onBeat = middle + (turn % 17) * 3 * Beat - 24 * Beat;
        seekFirst.push_back(seek(onBeat, true));
        betweenFirst.push_back(seek(onBeat + 1'234'567 + (turn % 5) * 12'345, false));
        // The peer: the same song from its start.
        Service().Close(id);
        id = Open(path);
        const double start = Now();
        Service().Play(id, &window);
        playCall.push_back((Now() - start) * 1000);
        first.Arm();
        const double at = first.Wait();
        playFirst.push_back((at - start) * 1000);
        ratio.push_back(seekFirst.back() / playFirst.back());
    }
    Service().Close(id);
    std::printf(" the seek while playing, ms:\n");
    Print("Seek call", call, "%.4f");
    Print("holding the render lock", held, "%.4f");
    Print("to the first sound (wall)", seekFirst, "%.4f");
    std::printf(" a seek between two notes, ms (the song's own wait for its next note in it):\n");
    Print("to the first sound (wall)", betweenFirst, "%.4f");
    std::printf(" the play from the start (peer), ms:\n");
    Print("Play call", playCall, "%.4f");
    Print("to the first sound (wall)", playFirst, "%.4f");
    std::printf(" seek / play, first sound (wall), per turn: %s\n",
                Bench::Spread(ratio, "%.3f").c_str());
}

// A pause and a Play again on the "none" output, which renders ahead in real time: the
// pause drops what was rendered past the moment, and the Play moves the song back there first
// (a seek): the Play call, and the time that move holds the render lock. The peer: the same,
// the song moved there by a Seek while paused, so that the Play has nothing to move. (The
// first sound after it is not timed: it waits for the song's next note, whose distance from
// the place turns repeat.)
void MeasureResume(const std::string& path, const char* kind) {
    constexpr int ResumeTurns = 41;
    Bench::Settings("none", "");
    NoticeRecorder window;
    MciDeviceId id = Open(path);
    MciSongTimes times;
    Service().GetTimes(id, times);
    Service().Seek(id, times.Length / 2);
    std::vector<double> call, held, peerCall, ratio;
    const auto turn = [&](bool moved) {
        Service().Play(id, &window);
        Bench::Idle(170);
        Service().Pause(id);
        Bench::Idle(30);
        if (moved) {
            MciSongTimes at;
            Service().GetTimes(id, at);
            Service().Seek(id, at.Position);
        }
        const double start = Now();
        Service().Play(id, &window);
        const double played = (Now() - start) * 1000;
        (moved ? peerCall : call).push_back(played);
        if (!moved)
            held.push_back(Service().LastSeekHeld() * 1000);
        Bench::Idle(20);
        Service().Pause(id);
        Bench::Idle(30);
    };
    for (int i = 0; i < ResumeTurns; ++i) {
        turn(false);
        turn(true);
        ratio.push_back(call.back() / peerCall.back());
    }
    Service().Close(id);
    std::printf(
        "a pause and Play again about the middle of the %d-minute %s song, \"none\" output, "
        "%d turns, ms:\n",
        Seconds / 60, kind, ResumeTurns);
    Print("Play call, moving back to the sound's end", call, "%.4f");
    Print("  the move holding the render lock", held, "%.4f");
    Print("Play call, moved there before (peer)", peerCall, "%.4f");
    std::printf(" resume / peer, Play call, per turn: %s\n", Bench::Spread(ratio, "%.3f").c_str());
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = Bench::SettleOnNullOutput();
    QCoreApplication app(argc, argv);
    // The band alone is a busy arrangement of its kind (about 40 events a second); the dense
    // song has ten times its events, all of which FluidSynth's player walks at each seek.
    Bench::WriteFile(folder + "/dense.mid", Bench::DenseSong(Seconds));
    Bench::WriteFile(folder + "/band.mid", Bench::BandSong(Seconds));
    if (argc > 1 && std::string(argv[1]) == "--resume") {
        MeasureResume(folder + "/dense.mid", "dense");
        MeasureResume(folder + "/band.mid", "band");
    } else {
        Measure(folder + "/dense.mid", "dense");
        Measure(folder + "/band.mid", "band");
    }
    Service().Shutdown();
    std::system(("rm -rf " + folder).c_str());
    return 0;
}
