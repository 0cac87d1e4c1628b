// Writes the demo: three short songs of our own and a play list of them, into the folder
// given on the command line. The list holds full paths, so it is made where it is used.
//
//     make_demo FOLDER      writes FOLDER/demo.mdd and the songs beside it
#include "songs/play_list_data.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Note {
    int Key;   // MIDI key; 0 is a rest
    int Beats; // in eighth notes
};

// Writes value as a MIDI variable-length quantity: seven bits a byte, highest group first, the top
// bit set on every byte but the last. 480 is 3 * 128 + 96, so it becomes 0x83 0x60; 0 skips the
// loop and stays one zero byte.
std::string Number(std::uint32_t value) {
    std::string out(1, static_cast<char>(value & 0x7F));
    while ((value >>= 7) != 0)
        out.insert(out.begin(), static_cast<char>((value & 0x7F) | 0x80));
    return out;
}

// The lowest bytes of value, highest first: Big(480, 2) gives 0x01 0xE0.
std::string Big(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// The length field counts data alone, without the eight bytes of id and length before it.
std::string Chunk(const char* id, const std::string& data) {
    return std::string(id, 4) + Big(static_cast<std::uint32_t>(data.size()), 4) + data;
}

constexpr int Eighth = 240; // ticks, at 480 a quarter note

// One track: a name, a program on a channel, then the notes one after another.
std::string Track(const std::string& name, int channel, int program, int velocity,
                  const std::vector<Note>& notes, bool withTempo = false) {
    // The size is in bytes, not characters, which matters for a UTF-8 title such as the Japanese
    // one.
    std::string data = Number(0) + "\xFF\x03" + Number(static_cast<std::uint32_t>(name.size())) + name;
    if (withTempo)
        data += Number(0) + std::string("\xFF\x51\x03\x07\xA1\x20", 6); // 120 beats a minute
    // The channel shares a byte with the command, so it must stay within 0 to 15; the program must
    // stay below 128, as a data byte has its top bit clear.
    data += Number(0) + static_cast<char>(0xC0 | channel) + static_cast<char>(program);
    // Ticks of rest not yet written. A rest has no event of its own, so its length becomes the
    // delta time of the next event: {0, 2} before {72, 1} starts that note 480 ticks late.
    std::uint32_t wait = 0;
    for (const Note& note : notes) {
        const std::uint32_t length = static_cast<std::uint32_t>(note.Beats * Eighth);
        if (note.Key == 0) {
            wait += length;
            continue;
        }
        data += Number(wait) + static_cast<char>(0x90 | channel) + static_cast<char>(note.Key) +
                static_cast<char>(velocity);
        // The '\0' is appended as a char, the release velocity; as a string literal it would add
        // nothing and leave the event a byte short.
        data += Number(length) + static_cast<char>(0x80 | channel) + static_cast<char>(note.Key) +
                '\0';
        wait = 0;
    }
    // A rest at the end of the notes still counts, as the end-of-track event's delta time. The
    // explicit 3 keeps the final zero byte.
    data += Number(wait) + std::string("\xFF\x2F\x00", 3);
    return Chunk("MTrk", data);
}

struct Song {
    const char* File;
    std::string Title;
    int MelodyProgram;
    std::vector<Note> Melody;
    std::vector<Note> Bass;
};

bool WriteSong(const std::string& path, const Song& song) {
    // Format 1, three tracks, 480 ticks a quarter note. The 3 must match the Track calls below,
    // and the 480 must stay twice Eighth.
    std::string file = Chunk("MThd", Big(1, 2) + Big(3, 2) + Big(480, 2));
    file += Track(song.Title, 0, 0, 0, {}, true); // the conductor track carries the title
    file += Track("Melody", 0, song.MelodyProgram, 96, song.Melody);
    file += Track("Bass", 1, 32, 80, song.Bass);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose comes first so that the file is closed after a short write too; its result counts
    // because buffered bytes may fail to reach the disk only then.
    return std::fclose(out) == 0 && ok;
}

const std::vector<Song>& Songs() {
    static const std::vector<Song> songs = {
        {"morning_walk.mid", "Morning Walk", 0,
         {{60, 2}, {64, 2}, {67, 2}, {72, 2}, {71, 2}, {67, 2}, {64, 4},
          {65, 2}, {69, 2}, {72, 2}, {69, 2}, {67, 8},
          {64, 2}, {65, 2}, {67, 2}, {69, 2}, {67, 2}, {65, 2}, {64, 2}, {62, 2}, {60, 8}},
         {{36, 8}, {43, 8}, {41, 8}, {43, 8}, {36, 8}, {43, 8}}},
        {"yuyake.mid", "夕焼けの道", 73,
         {{69, 4}, {67, 2}, {64, 2}, {62, 4}, {64, 4},
          {67, 4}, {69, 2}, {72, 2}, {69, 8},
          {72, 4}, {69, 2}, {67, 2}, {64, 4}, {62, 2}, {60, 2}, {62, 12}},
         {{45, 8}, {43, 8}, {48, 8}, {45, 8}, {41, 8}, {43, 8}}},
        {"rain_dance.mid", "rain dance", 11,
         {{72, 1}, {74, 1}, {76, 2}, {79, 2}, {76, 2}, {74, 1}, {72, 1}, {74, 2}, {0, 2},
          {72, 1}, {74, 1}, {76, 2}, {81, 2}, {79, 2}, {76, 4}, {0, 2},
          {79, 2}, {76, 2}, {74, 2}, {72, 2}, {74, 2}, {71, 2}, {72, 6}},
         {{48, 4}, {55, 4}, {48, 4}, {55, 4}, {53, 4}, {55, 4}, {48, 8}}},
    };
    return songs;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo FOLDER\n");
        return 2;
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(argv[1], error);
    // With error passed, a failure here does not throw; a folder that could not be made shows when
    // the first song fails to open.
    std::filesystem::create_directories(folder, error);
    PlayListData list;
    list.SetTitle("デモ");
    for (const Song& song : Songs()) {
        const std::string path = (folder / song.File).string();
        // Each song is written before it is added, and either failure ends the run before the list
        // is saved.
        if (!WriteSong(path, song) || !list.Add(path.c_str())) {
            std::fprintf(stderr, "make_demo: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const std::string listPath = (folder / "demo.mdd").string();
    // Checked before the strcpy below, which copies without a bound.
    if (listPath.size() > PlayListData::MaxPath) {
        std::fprintf(stderr, "make_demo: the folder's path is too long for a play list\n");
        return 1;
    }
    std::strcpy(list.FileName, listPath.c_str());
    if (!list.Save()) {
        std::fprintf(stderr, "make_demo: cannot write %s\n", listPath.c_str());
        return 1;
    }
    std::printf("%s\n", listPath.c_str());
    return 0;
}
