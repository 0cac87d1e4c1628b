// Finding a song's title at the start of its MIDI file.
#include "files.h"
#include "songs/song_title.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

// A format-0 file header and the start of its track, then the given event bytes.
std::string Midi(const std::string& events) {
    // The explicit counts keep the zero bytes, at which a plain literal would end. The track
    // length is fixed at 0x40, 64 bytes, whatever events holds, so the long-title cases run well
    // past it and still expect their text.
    return std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14) + "MTrk" +
           std::string("\0\0\0\x40", 4) + events;
}

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Builds a meta event with delta time zero: FF, the type, the length as a variable-length
// quantity, then the text. At most two length bytes are written, so text must stay below 16384
// bytes.
std::string Meta(unsigned char type, const std::string& text) {
    std::string event = std::string("\0\xFF", 2) + static_cast<char>(type);
    if (text.size() >= 128) {
        // The high seven bits go first, with the top bit set to say another byte follows. For 200
        // bytes this gives 0x81 and then 0x48, as 1 * 128 + 72 = 200.
        event += static_cast<char>(0x80 | (text.size() >> 7));
        event += static_cast<char>(text.size() & 0x7F);
    } else {
        event += static_cast<char>(text.size());
    }
    return event + text;
}

// The three data bytes 07 A1 20 are 500000 microseconds per quarter note.
const std::string Tempo = std::string("\0\xFF\x51\x03\x07\xA1\x20", 7);
const std::string NoteOn = std::string("\x60\x90\x3C\x40", 4); // nonzero delta, then a note
const std::string EndOfTrack = std::string("\0\xFF\x2F\0", 4);

struct TitleCase {
    const char* Name;
    // Matters only where the title falls back to the file's name; cases that find a text mostly
    // share s.mid.
    std::string FileName;
    // A std::string rather than a C string, because MIDI data holds zero bytes.
    std::string Bytes;
    std::string Title;
};

class SongTitle : public testing::TestWithParam<TitleCase> {
protected:
    // GoogleTest builds a new fixture for each case, so cases with the same file name never meet
    // in one folder.
    TempDir Dir;
};

TEST_P(SongTitle, IsTheFirstTextBeforeAnyOtherMetaEvent) {
    const TitleCase& c = GetParam();
    const std::string path = Dir.File(c.FileName);
    WriteBytes(path, c.Bytes);
    char buffer[TitleBufferSize];
    // Filling the buffer beforehand makes a missing terminator show up as trailing # characters in
    // the compared title.
    std::memset(buffer, '#', sizeof buffer);
    const char* title = ReadSongTitle(path.c_str(), buffer);
    // Compares addresses, not text: the answer must point at the caller's own buffer, also when
    // the title comes from the file name.
    EXPECT_EQ(title, buffer);
    EXPECT_EQ(std::string(title), c.Title);
}

// Types 0x00 and 0x02 are passed over, while tempo, time signature and end of track end the search
// and leave the file name without its last extension. Long titles are cut to at most 259 bytes at
// a character boundary: 86 three-byte characters make 258, and one more would need 261. In
// Shift-JIS, one single byte and 129 pairs fill 259 exactly, but two single bytes leave room for
// 128 pairs, 258 bytes. The Name of a case becomes part of its test name, so it must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SongTitle,
    testing::Values(
        TitleCase{"TrackName", "s.mid", Midi(Meta(0x03, "Hello") + Tempo), "Hello"},
        TitleCase{"SixBytes", "s.mid", Midi(Meta(0x03, "Sixsix") + Tempo), "Sixsix"},
        TitleCase{"TextEventFirst", "s.mid", Midi(Meta(0x01, "Text") + Meta(0x03, "Name")), "Text"},
        TitleCase{
            "SequenceNumberPassedOver", "s.mid",
            Midi(std::string("\0\xFF\x00\x02\x00\x01", 6) + Meta(0x02, "(c)") + Meta(0x03, "Name")),
            "Name"},
        TitleCase{"TempoFirst", "jingle.mid", Midi(Tempo + Meta(0x03, "Late")), "jingle"},
        TitleCase{"TimeSignatureFirst", "sig.mid",
                  Midi(std::string("\0\xFF\x58\x04\x04\x02\x18\x08", 8) + Meta(0x03, "Late")),
                  "sig"},
        TitleCase{"EndOfTrackFirst", "end.rmi", Midi(EndOfTrack + Meta(0x03, "Late")), "end"},
        // The text is exactly its stated length: what follows is not part of it.
        TitleCase{"NonzeroDeltaAfterName", "s.mid", Midi(Meta(0x03, "Name") + NoteOn), "Name"},
        TitleCase{"TwoByteLength", "s.mid", Midi(Meta(0x03, std::string(200, 'L')) + Tempo),
                  std::string(200, 'L')},
        TitleCase{"LongerThanTheBuffer", "s.mid", Midi(Meta(0x03, std::string(400, 'L')) + Tempo),
                  std::string(259, 'L')},
        // 100 three-byte characters: the cut falls between the 86th and the 87th.
        TitleCase{"LongUtf8CutBetweenCharacters", "s.mid", Midi(Meta(0x03, Repeat("曲", 100))),
                  Repeat("曲", 86)},
        // A one-byte half-width letter first, then two-byte characters: 259 would split one.
        TitleCase{"LongShiftJisKeepsNoLoneLeadByte", "s.mid",
                  Midi(Meta(0x03, "\xB1" + Repeat("\x89\xBC", 150))),
                  "\xB1" + Repeat("\x89\xBC", 129)},
        TitleCase{"LongShiftJisEvenCut", "s.mid", Midi(Meta(0x03, "ab" + Repeat("\x89\xBC", 150))),
                  "ab" + Repeat("\x89\xBC", 128)},
        TitleCase{"EmptyNameGivesFileName", "empty.mid", Midi(Meta(0x03, "") + Meta(0x01, "Later")),
                  "empty"},
        TitleCase{"SpacesOnlyGiveFileName", "spaces.mid", Midi(Meta(0x03, "    ")), "spaces"},
        TitleCase{"IdeographicSpacesGiveFileName", "wide.mid",
                  Midi(Meta(0x03, " \xE3\x80\x80\t\x81\x40")), "wide"},
        TitleCase{"SpacesAroundATitleStay", "s.mid", Midi(Meta(0x03, "  Song  ")), "  Song  "},
        TitleCase{"NoTextAtAll", "plain.mid", Midi(NoteOn), "plain"},
        TitleCase{"NoExtension", "song", Midi(Tempo), "song"},
        TitleCase{"TwoDots", "a.b.mid", Midi(Tempo), "a.b"},
        TitleCase{"ControlBytesAreOrdinary", "s.mid",
                  Midi(std::string("\x0D\x0A\x1A", 3) + Meta(0x03, std::string("a\x0D\x0A\x1A"
                                                                               "b",
                                                                               5))),
                  std::string("a\x0D\x0A\x1A"
                              "b",
                              5)},
        TitleCase{"ShiftJisBytesKept", "s.mid", Midi(Meta(0x03, "\x89\xBC\x8F\xCC")),
                  "\x89\xBC\x8F\xCC"},
        TitleCase{"TextCutByEndOfFile", "s.mid",
                  Midi(std::string("\0\xFF\x03\x10"
                                   "abc",
                                   7)),
                  "abc"},
        TitleCase{"NotMidiWithoutMarkers", "notes.mid", "just some text\n", "notes"},
        TitleCase{"DoubleFFEndsScan", "ff.mid", Midi(std::string("\0\xFF\xFF\x03\x02", 5) + "xy"),
                  "ff"},
        TitleCase{"EmptyFile", "zero.mid", "", "zero"}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST(SongTitleFile, UnreadableGivesAnEmptyText) {
    TempDir dir;
    // The old text would show if the first call left the buffer unwritten. An unreadable path
    // gives no file-name fallback, unlike the readable empty file, which gives zero.
    char buffer[TitleBufferSize] = "stale";
    EXPECT_STREQ(ReadSongTitle(dir.File("missing.mid").c_str(), buffer), "");
    EXPECT_STREQ(ReadSongTitle(dir.Path().c_str(), buffer), ""); // a folder
}

TEST(SongTitleFile, FolderNamesAreNotPartOfTheFallback) {
    TempDir dir;
    // The folder must exist first, since WriteBytes makes none. Its dot is the last one in the
    // path, so cutting the extension from the whole path would lose the name tune.
    std::filesystem::create_directory(dir.File("with.dot"));
    const std::string path = dir.File("with.dot/tune");
    WriteBytes(path, Midi(Tempo));
    char buffer[TitleBufferSize];
    EXPECT_STREQ(ReadSongTitle(path.c_str(), buffer), "tune");
}

} // namespace
