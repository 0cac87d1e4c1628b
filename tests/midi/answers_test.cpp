// Every reader of a MIDI file's bytes gives, on a table of broken and odd files, the answers it
// gave before it read through the event reader: the file check (and the bytes it hands the
// player), the song's length and times, the reset file's messages and the song title. The
// files are the fuzz targets' corpora at the time, minimized, with their seeds, and every file
// of up to 8 KiB that the project's own tests gave these readers then; the table (answers.txt)
// was written by this test, built on that code, with SONAVERT_WRITE_ANSWERS set to a path.
#include "files.h"
#include "platform/mci/smf_check.h"
#include "sequencer/reset_file.h"
#include "songs/song_title.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::string Unhex(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return bytes;
}

// A short fingerprint of bytes: FNV-1a, 64 bits.
std::string Print(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    std::ostringstream text;
    text << bytes.size() << ':' << std::hex << hash;
    return text.str();
}

// The answers for one file, in one line.
std::string Answers(const std::string& bytes, const TempDir& dir) {
    std::ostringstream line;
    std::string playable;
    const MciError check = SmfCheck::Check(bytes, &playable);
    line << "check=" << check;
    if (check == MCIERR_NONE) {
        SmfCheck::TempoMap tempo;
        const std::int64_t length = SmfCheck::Length(bytes, &tempo);
        line << " playable=" << Print(playable) << " length=" << length
             << " us=" << tempo.Microseconds(length) << ',' << tempo.Microseconds(length / 3) << ','
             << tempo.Microseconds(length / 2);
    }
    const ResetFileContents reset = ParseResetFile(bytes);
    std::string messages;
    for (const std::string& message : reset.Messages)
        messages += message;
    line << " reset=" << static_cast<int>(reset.Status) << ',' << reset.Messages.size() << ','
         << Print(messages);
    const std::string path = dir.File("song.mid");
    WriteBytes(path, bytes);
    char buffer[TitleBufferSize];
    line << " title=" << Hex(ReadSongTitle(path.c_str(), buffer));
    return line.str();
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    }
    return lines;
}

TEST(KeptAnswers, HoldOnEveryFileOfTheTable) {
    const std::vector<std::string> lines = Lines(SONAVERT_ANSWERS);
    ASSERT_GT(lines.size(), 100u) << "the table " << SONAVERT_ANSWERS << " is missing";
    TempDir dir;
    const char* write = std::getenv("SONAVERT_WRITE_ANSWERS");
    std::ofstream out;
    if (write != nullptr)
        out.open(write);
    for (const std::string& line : lines) {
        const std::size_t space = line.find(' ');
        const std::string bytes = Unhex(line.substr(1, space - 1)); // x and the bytes in hex
        const std::string answers = Answers(bytes, dir);
        if (write != nullptr)
            out << 'x' << Hex(bytes) << ' ' << answers << '\n';
        else
            EXPECT_EQ(answers, line.substr(space + 1)) << "file " << Hex(bytes);
    }
}

} // namespace
