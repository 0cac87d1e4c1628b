// Helpers of the sequencer benchmarks: songs, child processes and their resource use,
// medians.
#pragma once

#include "smf_builder.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Bench {

inline constexpr double SampleRate = 44100.0;
inline constexpr char SoundFont[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";

inline double Median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The q-quantile of values (0.5: the median), between neighbours.
inline double Quantile(std::vector<double> values, double q) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const double pos = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(pos);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (pos - static_cast<double>(below));
}

// "median [quartiles] (min-max)" of values, each number in format.
inline std::string Spread(std::vector<double> values, const char* format = "%.3f") {
    if (values.empty())
        return "-";
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return Quantile(values, q); };
    const auto one = [&](double v) {
        char text[32];
        std::snprintf(text, sizeof text, format, v);
        return std::string(text);
    };
    return one(at(0.5)) + " [" + one(at(0.25)) + "-" + one(at(0.75)) + "] (" + one(values.front()) +
           "-" + one(values.back()) + ")";
}

// The Spread of values and their p99 beside it, each number in format.
inline std::string SpreadP99(const std::vector<double>& values, const char* format = "%.3f") {
    char p99[32];
    std::snprintf(p99, sizeof p99, format, Quantile(values, 0.99));
    return Spread(values, format) + ", p99 " + p99;
}

inline double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline double CpuSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline double ProcessCpu() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return CpuSeconds(usage);
}

struct ChildResult {
    bool Ok = false;
    double CpuSeconds = 0;
    long PeakRssKb = 0;
};

// Runs argv[0] with argv, output thrown away, and answers its CPU time and peak RSS.
inline ChildResult RunChild(const std::vector<std::string>& args) {
    ChildResult result;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return result;
    result.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.CpuSeconds = CpuSeconds(usage);
    result.PeakRssKb = usage.ru_maxrss;
    return result;
}

inline long FileSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<long>(in.tellg()) : -1;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The command-line player's CPU seconds per audio second rendering song offline (fluidsynth
// -F into folder), its start-up and SoundFont load (its run on the tiny song) taken off;
// negative when a run failed.
inline double OfflineRenderCost(const std::string& folder, const std::string& song,
                                const std::string& tiny) {
    const auto run = [&](const std::string& file, double& cpu, double& seconds) {
        const std::string out = folder + "/out.wav";
        const ChildResult child =
            RunChild({"fluidsynth", "-ni", "-q", "-r", "44100", "-F", out, SoundFont, file});
        cpu = child.CpuSeconds;
        seconds = static_cast<double>(FileSize(out) - 44) / 4 / SampleRate;
        return child.Ok;
    };
    double songCpu = 0, songSeconds = 0, tinyCpu = 0, tinySeconds = 0;
    if (!run(song, songCpu, songSeconds) || !run(tiny, tinyCpu, tinySeconds))
        return -1;
    return (songCpu - tinyCpu) / (songSeconds - tinySeconds);
}

// A busy band of seconds at 120 beats a minute: piano chords, bass, strings, a lead line
// in sixteenths, a pad and drums, each on a track and channel of its own. With held, the
// song ends on a chord still sounding. With full, six parts more, as a full arrangement has
// them: a string section in four voices, brass on the beat, a guitar in sixteenths, a piano
// in eighths, a flute and a choir.
inline std::string BandSong(int seconds, bool held = false, bool full = false) {
    using Smf::Track;
    const std::uint32_t beats = static_cast<std::uint32_t>(seconds) * 2;
    const std::uint32_t end = beats * 480;
    Track tempo;
    tempo.Name(0, "Band").Tempo(0, 500000).End(end);
    std::vector<Track> tracks = {tempo};
    // A part on channel plays notes of length ticks every step ticks, from a pattern.
    const auto part = [&](int channel, int program, std::uint32_t step, std::uint32_t length,
                          std::vector<std::vector<int>> pattern) {
        Track track;
        if (channel != 9)
            track.Program(0, channel, program);
        std::uint32_t at = 0;
        std::uint32_t last = 0;
        for (std::uint32_t i = 0; at + step <= end; ++i, at += step) {
            const std::vector<int>& keys = pattern[i % pattern.size()];
            const bool holdLast = held && at + step + step > end;
            for (std::size_t k = 0; k < keys.size(); ++k) {
                track.NoteOn(k == 0 ? at - last : 0, channel, keys[k], 90);
                last = at;
            }
            if (holdLast)
                break;
            for (std::size_t k = 0; k < keys.size(); ++k) {
                track.NoteOff(k == 0 ? at + length - last : 0, channel, keys[k]);
                last = at + length;
            }
        }
        track.End(end - last);
        tracks.push_back(track);
    };
    part(0, 0, 480, 400, {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}});
    part(1, 33, 240, 200, {{36}, {43}, {45}, {41}, {36}, {48}, {43}, {38}});
    part(2, 48, 1920, 1900, {{60, 64, 67, 72}, {57, 60, 64, 69}});
    part(3, 80, 120, 100, {{72}, {74}, {76}, {79}, {76}, {74}, {72}, {67}});
    part(4, 89, 3840, 3800, {{48, 55, 60}, {45, 52, 57}});
    part(9, 0, 240, 100, {{36, 42}, {42}, {38, 42}, {42}});
    if (full) {
        part(5, 48, 960, 940, {{55, 60, 64, 67}, {52, 57, 60, 64}, {53, 57, 62, 65}});
        part(6, 61, 480, 160, {{60, 64, 67}, {62, 65, 69}});
        part(7, 25, 120, 110, {{48}, {55}, {60}, {64}, {67}, {64}, {60}, {55}});
        part(8, 0, 240, 220, {{48, 60, 64, 67}, {45, 57, 60, 64}});
        part(10, 73, 480, 460, {{79}, {81}, {83}, {84}, {83}, {81}});
        part(11, 52, 1920, 1900, {{67, 72, 76}, {64, 69, 72}});
    }
    return Smf::File(tracks);
}

// The band of BandSong with a track of controls on top, about 400 events a second: expression
// swells on every part, a bent lead with a bend range of an octave, a modulation wheel; GS
// mode first.
inline std::string DenseSong(int seconds) {
    const std::string band = BandSong(seconds);
    const std::uint32_t end = static_cast<std::uint32_t>(seconds) * 960;
    Smf::Track controls;
    controls.Event(
        0, Smf::Bytes({0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}));
    controls.Control(0, 3, 101, 0).Control(0, 3, 100, 0).Control(0, 3, 6, 12);
    std::uint32_t last = 0;
    for (std::uint32_t at = 0; at < end; at += 20) {
        const int swell = static_cast<int>((at / 20) % 64);
        for (int channel : {0, 1, 2, 3, 4, 9}) {
            controls.Control(at - last, channel, 11, 63 + swell);
            last = at;
        }
        controls.Event(0, Smf::Bytes({0xE3, swell, 64 + swell / 4}));
        controls.Event(10, Smf::Bytes({0xE3, swell, 64 - swell / 4}));
        controls.Control(0, 3, 1, swell);
        last = at + 10;
    }
    controls.End(end - last);
    // The band's seven tracks and this one.
    return band.substr(0, 10) + Smf::Big(8, 2) + band.substr(12) + controls.Chunk();
}

// The bytes of a play-list file (.mdd) holding songs: each field followed by 0x02.
inline std::string PlayList(const std::string& title, const std::vector<std::string>& songs) {
    // The fixed header, in Shift-JIS.
    const std::string header = "Sonavert(\x89\xBC\x8F\xCC) ver0.1 bata";
    std::string out;
    for (const std::string& field : std::vector<std::string>{header, "0987873", "0987873", title,
                                                             std::to_string(songs.size())})
        out += field + '\x02';
    for (const std::string& song : songs)
        out += song + '\x02';
    return out;
}

} // namespace Bench
