// A song's words, read with the event reader: its lyric events where it has any, else the
// text track of a karaoke (.kar) file. Standard library only.
//
// Lyric events (FF 05) of every track are the words, in the order they are sung. A song
// without them may be a karaoke file: its words are the text events (FF 01) of the track whose
// first text begins with "@L" or "@T", or else of the track with the most text events after
// the first (the first holds the file's own header); a track of headers alone is never the
// text track. The karaoke conventions: a text that begins with '@' is a header (@T title
// lines, @L language, @K, @V, @I information), not sung; '\' starts a new paragraph and '/' a
// new line; a syllable's own leading space separates words, nothing is put between syllables.
// In both kinds a carriage return or a line feed starts a new line too.
//
// The bytes stay in the song's own code: a song's words are decoded as a whole (UTF-8 when the
// whole is valid UTF-8, else Shift-JIS), never syllable by syllable. The marks are read so that
// no code is needed: a syllable begins with a whole character in either code, so its leading
// marks are ASCII; and '/', carriage return and line feed never stand inside a Shift-JIS or a
// UTF-8 character, so they split a syllable wherever they stand. A '\' or '@' further in may be
// the second byte of a Shift-JIS character, and is text.
#pragma once

#include "midi/smf_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Midi {

struct Syllable {
    std::int64_t Tick = 0;     // when it is sung, from the song's start
    std::string Text;          // its bytes, marks taken out; never empty
    bool NewLine = false;      // the first of a line (the song's first syllable is not marked)
    bool NewParagraph = false; // the first of a paragraph; NewLine too
};

enum class WordsKind {
    None,    // the song has no words
    Lyrics,  // from lyric events
    KarText, // from a karaoke file's text track
};

struct SongWords {
    WordsKind Kind = WordsKind::None;
    std::vector<Syllable> Syllables; // by tick; those at one tick in file order
};

namespace Words {

struct Text {
    std::int64_t Tick;
    std::string_view Bytes;
};

class Collect : public SmfVisitor {
public:
    Step OnEvent(const SmfEvent& event) {
        if (!event.IsMeta())
            return Step::Go;
        if (event.Type == MetaType::Lyric) {
            Lyrics.push_back({event.Tick, event.Data});
        } else if (event.Type == MetaType::Text) {
            if (Tracks.size() <= event.Track)
                Tracks.resize(event.Track + 1);
            Tracks[event.Track].push_back({event.Tick, event.Data});
        }
        return Step::Go;
    }

    std::vector<Text> Lyrics;
    std::vector<std::vector<Text>> Tracks; // the text events of each track
};

inline bool IsBreak(char c) {
    return c == '/' || c == '\r' || c == '\n';
}

// Appends the syllables of one event's text.
class Splitter {
public:
    Splitter(SongWords& words, bool kar) : Words(words), Kar(kar) {}

    void Add(std::int64_t tick, std::string_view text) {
        if (Kar && !text.empty() && text.front() == '@')
            return;
        if (Kar) {
            for (; !text.empty() && (text.front() == '\\' || text.front() == '/');
                 text.remove_prefix(1)) {
                Line = true;
                Paragraph = Paragraph || text.front() == '\\';
            }
        }
        while (!text.empty()) {
            std::size_t cut = 0;
            while (cut < text.size() && !(IsBreak(text[cut]) && (Kar || text[cut] != '/')))
                ++cut;
            if (cut > 0) {
                Syllable syllable;
                syllable.Tick = tick;
                syllable.Text = std::string(text.substr(0, cut));
                syllable.NewLine = Line && !Words.Syllables.empty();
                syllable.NewParagraph = Paragraph && syllable.NewLine;
                Words.Syllables.push_back(std::move(syllable));
                Line = Paragraph = false;
            }
            if (cut < text.size())
                Line = true; // a break: the next syllable, here or later, begins a line
            text.remove_prefix(std::min(cut + 1, text.size()));
        }
    }

private:
    SongWords& Words;
    bool Kar;
    bool Line = false;
    bool Paragraph = false;
};

// Whether a track's texts hold anything but headers.
inline bool HoldsWords(const std::vector<Text>& texts) {
    return std::any_of(texts.begin(), texts.end(), [](const Text& text) {
        return !text.Bytes.empty() && text.Bytes.front() != '@';
    });
}

// The karaoke text track: the one whose first text begins with @L or @T, else the one with the
// most text events after the first track; -1 for none. A track of headers alone (the title
// lines some files keep in the first track) is passed over.
inline int KarTrack(const std::vector<std::vector<Text>>& tracks) {
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        if (!tracks[t].empty() && HoldsWords(tracks[t])) {
            const std::string_view first = tracks[t].front().Bytes;
            if (first.substr(0, 2) == "@L" || first.substr(0, 2) == "@T")
                return static_cast<int>(t);
        }
    }
    int best = -1;
    for (std::size_t t = 1; t < tracks.size(); ++t) {
        if (HoldsWords(tracks[t]) &&
            (best < 0 || tracks[t].size() > tracks[static_cast<std::size_t>(best)].size()))
            best = static_cast<int>(t);
    }
    return best;
}

} // namespace Words

// The words of the Standard MIDI File smf. What a broken file holds before it breaks is read.
inline SongWords ReadSongWords(std::string_view smf) {
    Words::Collect found;
    WalkSmf(smf, found);
    SongWords words;
    std::vector<Words::Text> texts;
    if (!found.Lyrics.empty()) {
        words.Kind = WordsKind::Lyrics;
        texts = std::move(found.Lyrics);
        std::stable_sort(
            texts.begin(), texts.end(),
            [](const Words::Text& a, const Words::Text& b) { return a.Tick < b.Tick; });
    } else if (const int track = Words::KarTrack(found.Tracks); track >= 0) {
        words.Kind = WordsKind::KarText;
        texts = std::move(found.Tracks[static_cast<std::size_t>(track)]);
    }
    Words::Splitter splitter(words, words.Kind == WordsKind::KarText);
    for (const Words::Text& text : texts)
        splitter.Add(text.Tick, text.Bytes);
    if (words.Syllables.empty())
        words.Kind = WordsKind::None;
    return words;
}

// Every syllable's bytes one after the other: the whole that decides the words' code.
inline std::string WordsBytes(const SongWords& words) {
    std::string bytes;
    for (const Syllable& syllable : words.Syllables)
        bytes += syllable.Text;
    return bytes;
}

// The words as plain text, in the song's code: a line feed between lines, an empty line
// between paragraphs.
inline std::string WordsPlainText(const SongWords& words) {
    std::string text;
    for (const Syllable& syllable : words.Syllables) {
        if (syllable.NewParagraph)
            text += "\n\n";
        else if (syllable.NewLine)
            text += '\n';
        text += syllable.Text;
    }
    return text;
}

// The syllables [first, last) of the line that holds syllable index (index < count).
inline std::pair<std::size_t, std::size_t> WordsLine(const SongWords& words, std::size_t index) {
    std::size_t first = index;
    while (first > 0 && !words.Syllables[first].NewLine)
        --first;
    std::size_t last = index + 1;
    while (last < words.Syllables.size() && !words.Syllables[last].NewLine)
        ++last;
    return {first, last};
}

} // namespace Midi
