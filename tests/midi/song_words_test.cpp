// A song's words: lyric events, else a karaoke file's text track, with the karaoke marks read
// and the bytes kept in the song's own code.
#include "midi/song_words.h"
#include "smf_builder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Midi::WordsKind;

// "あい" and "うた" in Shift-JIS, and a kanji whose second byte is '\' (表, 0x95 0x5C).
const std::string SjisA = "\x82\xA0", SjisI = "\x82\xA2", SjisU = "\x82\xA4", SjisTa = "\x82\xBD";
// In a karaoke text a backslash is the paragraph mark, so the reader has to step over both bytes
// of this character at once. Taken byte by byte, it would fall apart into a lone 0x95 and a break.
const std::string SjisHyou = "\x95\x5C";

// The syllables as text: each "tick:text", a line's first after " / ", a paragraph's first
// after " // ".
std::string Shown(const Midi::SongWords& words) {
    std::string out;
    for (const Midi::Syllable& syllable : words.Syllables) {
        // The first syllable gets no separator, so a break before it does not show: the "\\Hel"
        // that opens a karaoke case below reads "100:Hel". NewParagraph is asked first, because a
        // syllable that has both breaks, as from "\\/New", is to show as a paragraph.
        if (!out.empty())
            out += syllable.NewParagraph ? " // " : syllable.NewLine ? " / " : " ";
        out += std::to_string(syllable.Tick) + ':' + syllable.Text;
    }
    return out;
}

// The numbers are deltas from the event before, while the expected strings hold absolute ticks:
// {0, 240, 240} is shown as 0, 240 and 480. Type 0x05 is the lyric event.
Smf::Track Lyrics(const std::vector<std::pair<std::uint32_t, std::string>>& syllables) {
    Smf::Track track;
    for (const auto& [delta, text] : syllables)
        track.Meta(delta, 0x05, text);
    track.End(10);
    return track;
}

// As Lyrics, but with text events, type 0x01, which count as words when the song has no lyrics.
Smf::Track Texts(const std::vector<std::pair<std::uint32_t, std::string>>& texts) {
    Smf::Track track;
    for (const auto& [delta, text] : texts)
        track.Meta(delta, 0x01, text);
    track.End(10);
    return track;
}

// A song and what is read from it; Syllables is in the form that Shown gives.
struct Case {
    const char* Name;
    std::string File;
    WordsKind Kind;
    std::string Syllables;
};

TEST(SongWords, ReadsTheWordsOfEachKindOfSong) {
    Smf::Track tempo;
    tempo.Name(0, "Song").Tempo(0, 500000).End(2000);
    Smf::Track notes;
    notes.NoteOn(0, 0, 60).NoteOff(480, 0, 60).End(0);
    // Over 127 bytes the event's length takes two bytes in the file: 300 = 2 * 128 + 44.
    const std::string longSyllable(300, 'x');
    Smf::Track broken;
    // 0x85 is a note off that needs two data bytes, and the track ends after one, so the walk
    // breaks behind "kept".
    broken.Meta(0, 0x05, "kept").Raw(Smf::Bytes({0x00, 0x85, 0x01}));
    // A break that comes alone waits for the next syllable with text: "\r" at tick 30 puts "two"
    // at 40 on a new line. A slash inside a karaoke text splits it into two syllables of one tick,
    // 140 for "cond" and "third", and one at the very end breaks nothing. In the case without
    // headers the first track has three texts, as many as the third, and is still passed over.
    const Case cases[] = {
        {"UTF-8 lyrics, with a carriage return ending a line",
         Smf::File({tempo, Lyrics({{0, "\xE3\x81\x82"}, {240, "\xE3\x81\x84\r"}, {240, "la"}})}),
         WordsKind::Lyrics, "0:\xE3\x81\x82 240:\xE3\x81\x84 / 480:la"},
        {"Shift-JIS lyrics, a line feed on its own, the kanji whose second byte is a backslash",
         Smf::File({tempo, Lyrics({{0, SjisA}, {100, SjisI}, {0, "\n"}, {100, SjisHyou}})}),
         WordsKind::Lyrics, "0:" + SjisA + " 100:" + SjisI + " / 200:" + SjisHyou},
        {"lyrics of two tracks, by tick; a slash in a lyric is text",
         Smf::File({tempo, Lyrics({{0, "a"}, {200, "c"}}), Lyrics({{100, "b/d"}})}),
         WordsKind::Lyrics, "0:a 100:b/d 200:c"},
        {"lyrics win over a karaoke text track",
         Smf::File({tempo, Texts({{0, "@LENGL"}, {0, "text"}}), Lyrics({{5, "lyric"}})}),
         WordsKind::Lyrics, "5:lyric"},
        {"empty syllables are no syllables, their breaks go on to the next",
         Smf::File({tempo, Lyrics({{0, ""}, {10, "one"}, {10, ""}, {10, "\r"}, {10, "two"}})}),
         WordsKind::Lyrics, "10:one / 40:two"},
        {"a syllable over 255 bytes is whole",
         Smf::File({tempo, Lyrics({{0, longSyllable}, {1, "y"}})}), WordsKind::Lyrics,
         "0:" + longSyllable + " 1:y"},
        {"a karaoke file: headers left out, backslash a paragraph, slash a line, spaces kept",
         Smf::File({Texts({{0, "@KMIDI KARAOKE FILE"}}),
                    Texts({{0, "@LENGL"},
                           {0, "@TSong title"},
                           {0, "@TSinger"},
                           {0, "@IInfo"},
                           {100, "\\Hel"},
                           {10, "lo"},
                           {10, " world"},
                           {10, "/Se"},
                           {10, "cond/third"},
                           {10, "\\/New"},
                           {10, " "},
                           {10, "end/"}}),
                    notes}),
         WordsKind::KarText,
         "100:Hel 110:lo 120: world / 130:Se 140:cond / 140:third // 150:New 160:  170:end"},
        {"a karaoke track without headers: the one with the most text events after the first",
         Smf::File({Texts({{0, "first"}, {0, "track"}, {0, "texts"}}), Texts({{0, "one"}}),
                    Texts({{5, SjisU}, {5, SjisTa}, {5, "/" + SjisHyou + "@"}})}),
         WordsKind::KarText, "5:" + SjisU + " 10:" + SjisTa + " / 15:" + SjisHyou + "@"},
        {"title lines alone in the first track: the words are in the track after it",
         Smf::File({Texts({{0, "@TSong"}, {0, "@TSinger"}}),
                    Texts({{0, "@Ifrom a file"}, {20, "Sing"}, {10, " on"}})}),
         WordsKind::KarText, "20:Sing 30: on"},
        {"a song without words", Smf::File({tempo, notes}), WordsKind::None, ""},
        {"only the first track has texts: no words", Smf::File({Texts({{0, "a"}, {0, "b"}})}),
         WordsKind::None, ""},
        {"karaoke headers and marks only: no words",
         Smf::File({tempo, Texts({{0, "@TTitle"}, {0, "/"}, {0, "\\"}})}), WordsKind::None, ""},
        {"a broken file keeps the words before the break",
         Smf::Header(1, 2, 480) + tempo.Chunk() + broken.Chunk(), WordsKind::Lyrics, "0:kept"},
        {"not a MIDI file", "RIFF", WordsKind::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Midi::SongWords words = Midi::ReadSongWords(c.File);
        // Kind is checked apart from the syllables: a file with nothing but karaoke headers and
        // marks has to come out as None, not as KarText with an empty list.
        EXPECT_EQ(words.Kind, c.Kind);
        EXPECT_EQ(Shown(words), c.Syllables);
    }
}

TEST(SongWords, GivesLinesAndPlainText) {
    const Midi::SongWords words = Midi::ReadSongWords(
        Smf::File({Texts({{0, "@KMIDI KARAOKE FILE"}}), Texts({{0, "@LJPN"},
                                                               {0, SjisA},
                                                               {1, SjisI},
                                                               {1, "/" + SjisU},
                                                               {1, SjisTa},
                                                               {1, "\\" + SjisHyou}})}));
    // Has to hold before the loop below, which takes one entry of lines for each syllable. The
    // "@LJPN" header is not among the five.
    ASSERT_EQ(words.Syllables.size(), 5u);
    // The bytes are the syllables joined without their breaks; the plain text puts one "\n" before
    // a new line and two before a new paragraph.
    EXPECT_EQ(Midi::WordsBytes(words), SjisA + SjisI + SjisU + SjisTa + SjisHyou);
    EXPECT_EQ(Midi::WordsPlainText(words),
              SjisA + SjisI + "\n" + SjisU + SjisTa + "\n\n" + SjisHyou);
    // For each syllable the line it stands in, as its first syllable and the one after its last:
    // syllables 2 and 3 both give {2, 4}, and the last, alone in its paragraph, {4, 5}.
    const std::pair<std::size_t, std::size_t> lines[] = {{0, 2}, {0, 2}, {2, 4}, {2, 4}, {4, 5}};
    for (std::size_t i = 0; i < words.Syllables.size(); ++i)
        EXPECT_EQ(Midi::WordsLine(words, i), lines[i]) << i;
}

} // namespace
