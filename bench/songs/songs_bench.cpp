// Loading, writing and title reading against a plain read or write of the same bytes, in
// the same run: the ratios say what the play list's own work costs on top of the I/O.
#include "songs/play_list_data.h"
#include "songs/song_title.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Files {
    std::string Folder;
    std::string List;
    std::string Song;
    std::string ListBytes;

    Files() {
        char pattern[] = "/tmp/sonavert-bench-XXXXXX";
        Folder = mkdtemp(pattern);
        List = Folder + "/full.mdd";
        Song = Folder + "/song.mid";
        PlayListData list;
        std::strcpy(list.FileName, List.c_str());
        list.SetTitle("A list of 512 songs");
        for (int i = 0; i < 512; ++i) {
            const std::string path = "/home/user/Music/MIDI/Collection " + std::to_string(i / 32) +
                                     "/Track " + std::to_string(i) + " - Some longer song name.mid";
            list.Add(path.c_str());
        }
        list.Write();
        std::FILE* f = std::fopen(List.c_str(), "rb");
        ListBytes.resize(static_cast<std::size_t>(std::filesystem::file_size(List)));
        std::fread(ListBytes.data(), 1, ListBytes.size(), f);
        std::fclose(f);
        // A typical song: a track name at the start of the first track, then 4 KiB of events.
        std::string midi("MThd\0\0\0\x06\0\x01\0\x02\x01\xE0MTrk\0\0\x10\0", 22);
        midi += std::string("\0\xFF\x03\x0E", 4) + "Morning Breeze" +
                std::string("\0\xFF\x51\x03\x07\xA1\x20", 7);
        midi.resize(4096, '\x40');
        f = std::fopen(Song.c_str(), "wb");
        std::fwrite(midi.data(), 1, midi.size(), f);
        std::fclose(f);
    }
    ~Files() { std::filesystem::remove_all(Folder); }
};

Files& Shared() {
    static Files files;
    return files;
}

void LoadList(benchmark::State& state) {
    for (auto _ : state) {
        PlayListData list(Shared().List.c_str());
        benchmark::DoNotOptimize(list.Count);
    }
}

void PlainReadList(benchmark::State& state) {
    std::vector<char> buffer(Shared().ListBytes.size() + 1);
    for (auto _ : state) {
        std::FILE* f = std::fopen(Shared().List.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), f));
        std::fclose(f);
    }
}

void WriteList(benchmark::State& state) {
    PlayListData list(Shared().List.c_str());
    const std::string target = Shared().Folder + "/written.mdd";
    std::strcpy(list.FileName, target.c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(list.Write());
}

// The same bytes written straight over the file: what a writer that may lose the old list
// on a failure would cost.
void PlainWriteList(benchmark::State& state) {
    const std::string target = Shared().Folder + "/plain.mdd";
    for (auto _ : state) {
        std::FILE* f = std::fopen(target.c_str(), "wb");
        std::fwrite(Shared().ListBytes.data(), 1, Shared().ListBytes.size(), f);
        benchmark::DoNotOptimize(std::fclose(f));
    }
}

void ReadTitle(benchmark::State& state) {
    char buffer[TitleBufferSize];
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadSongTitle(Shared().Song.c_str(), buffer));
}

// Opening the song and reading the block the title reader reads.
void PlainReadTitleBlock(benchmark::State& state) {
    char buffer[512];
    for (auto _ : state) {
        std::FILE* f = std::fopen(Shared().Song.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buffer, 1, sizeof buffer, f));
        std::fclose(f);
    }
}

BENCHMARK(LoadList);
BENCHMARK(PlainReadList);
BENCHMARK(WriteList);
BENCHMARK(PlainWriteList);
BENCHMARK(ReadTitle);
BENCHMARK(PlainReadTitleBlock);

} // namespace

BENCHMARK_MAIN();
