// The chase at the middle of a 30-minute dense song (the band, with expression swells on every
// part, a bent lead and a modulation wheel: about 400 events a second), the state and its
// messages, against a plain walk of the song's events to that tick (each channel event before
// it kept in a table, as a replay without any order would) and against the same chase replaying
// from the start, without checkpoints. In turns, each call timed on its own: the median, p99 and
// the median of the turns' ratios. The open (reading the song, merging its tracks, the
// checkpoints) is timed apart, and so is the chase at ticks spread over the whole song.
#include "midi/chase.h"

#include "bench_support.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Seconds = 30 * 60;

struct Song {
    std::string Bytes = Bench::DenseSong(Seconds);
    std::int64_t Middle = std::int64_t{Seconds} * 960 / 2 + 7;
};

Song& Shared() {
    static Song song;
    return song;
}

// The plain peer: every channel event before the tick into a table, track by track.
class PlainWalk : public Midi::SmfVisitor {
public:
    explicit PlainWalk(std::int64_t tick) : Tick(tick) {}
    Midi::Step OnEvent(const Midi::SmfEvent& event) {
        if (event.Tick < Tick && event.IsChannel()) {
            const auto first = static_cast<unsigned char>(event.Data[0]);
            State[event.Channel()][first] = event.Data.size() > 1 ? event.Data[1] : 0;
            ++Count;
        }
        return Midi::Step::Go;
    }
    std::int64_t Tick;
    std::size_t Count = 0;
    std::array<std::array<char, 128>, 16> State{};
};

double Since(double start) {
    return (Bench::Now() - start) * 1e3;
}

void Open(benchmark::State& state) {
    for (auto _ : state) {
        const Midi::Chase chase(Shared().Bytes);
        benchmark::DoNotOptimize(chase.Events());
    }
}

void ChaseInTurns(benchmark::State& state) {
    const Midi::Chase chase(Shared().Bytes);
    const Midi::Chase unindexed(Shared().Bytes, std::size_t{1} << 40);
    const std::int64_t middle = Shared().Middle;
    std::vector<double> ours, plain, replay, toPlain, toReplay;
    bool oursFirst = true;
    for (auto _ : state) {
        double a = 0;
        double b = 0;
        double c = 0;
        const auto runOurs = [&] {
            const double start = Bench::Now();
            const Midi::ChaseState at = chase.At(middle);
            benchmark::DoNotOptimize(Midi::ChaseMessages(at).size());
            a = Since(start);
        };
        const auto runPeers = [&] {
            double start = Bench::Now();
            PlainWalk walk(middle);
            Midi::WalkSmf(Shared().Bytes, walk);
            benchmark::DoNotOptimize(walk.Count);
            b = Since(start);
            start = Bench::Now();
            benchmark::DoNotOptimize(Midi::ChaseMessages(unindexed.At(middle)).size());
            c = Since(start);
        };
        if (oursFirst) {
            runOurs();
            runPeers();
        } else {
            runPeers();
            runOurs();
        }
        oursFirst = !oursFirst;
        ours.push_back(a);
        plain.push_back(b);
        replay.push_back(c);
        toPlain.push_back(a / b);
        toReplay.push_back(a / c);
    }
    state.counters["chase_median_ms"] = Bench::Median(ours);
    state.counters["chase_p99_ms"] = Bench::Quantile(ours, 0.99);
    state.counters["walk_median_ms"] = Bench::Median(plain);
    state.counters["replay_median_ms"] = Bench::Median(replay);
    std::printf("events kept %zu, song %zu bytes, %zu turns\n", chase.Events(),
                Shared().Bytes.size(), ours.size());
    std::printf("chase at the middle, ms: %s\n", Bench::SpreadP99(ours, "%.4f").c_str());
    std::printf("plain walk to the middle, ms: %s\n", Bench::SpreadP99(plain).c_str());
    std::printf("replay from the start, ms: %s\n", Bench::SpreadP99(replay).c_str());
    std::printf("chase / plain walk: %s\n", Bench::Spread(toPlain, "%.5f").c_str());
    std::printf("chase / replay: %s\n", Bench::Spread(toReplay, "%.5f").c_str());
}

// The chase at 1001 ticks spread over the whole song, each timed: where a tick falls among the
// checkpoints (up to 4095 events to apply) is what moves the time.
void ChaseAcrossTheSong(benchmark::State& state) {
    const Midi::Chase chase(Shared().Bytes);
    const std::int64_t length = std::int64_t{Seconds} * 960;
    std::vector<double> times;
    for (auto _ : state) {
        for (std::int64_t i = 0; i <= 1000; ++i) {
            const double start = Bench::Now();
            const Midi::ChaseState at = chase.At(i * length / 1000 + 7);
            benchmark::DoNotOptimize(Midi::ChaseMessages(at).size());
            times.push_back(Since(start));
        }
    }
    state.counters["chase_p99_ms"] = Bench::Quantile(times, 0.99);
    std::printf("chase at %zu ticks over the song, ms: %s\n", times.size(),
                Bench::SpreadP99(times, "%.4f").c_str());
}

} // namespace

BENCHMARK(Open)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(ChaseInTurns)->Unit(benchmark::kMillisecond)->Iterations(201);
BENCHMARK(ChaseAcrossTheSong)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
