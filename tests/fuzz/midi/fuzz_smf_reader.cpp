// The event reader on any bytes: no crash, no read outside the bytes, no hang. Every event it
// hands on lies inside the bytes, in its track, in file order, with its ticks never going
// back; a walk that is stopped sees exactly the events before the stop; and the file's start
// (any prefix, read as a start) gives the first events of the whole, the same ones. The song's
// words, read on the same walk, are syllables of the file's own bytes, by tick, none empty and
// none holding a line break, their lines and plain text agreeing with their marks.
#include "midi/smf_reader.h"
#include "midi/song_words.h"

#include "fuzz_seeds.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Seen {
    unsigned Track;
    std::int64_t Tick;
    std::size_t Offset;
    std::size_t Size;
    bool operator==(const Seen&) const = default;
};

class Checks : public Midi::SmfVisitor {
public:
    Checks(std::string_view bytes, std::size_t stopAfter) : Bytes(bytes), StopAfter(stopAfter) {}

    Midi::Step OnHeader(const Midi::SmfHeader& header) {
        Tracks = header.Tracks;
        return Midi::Step::Go;
    }

    Midi::Step OnEvent(const Midi::SmfEvent& event) {
        const char* begin = Bytes.data();
        const char* end = begin + Bytes.size();
        if (event.Bytes.empty() || event.Bytes.data() < begin ||
            event.Bytes.data() + event.Bytes.size() > end ||
            event.Bytes.data() != begin + event.Offset || event.Data.data() < event.Bytes.data() ||
            event.Data.data() + event.Data.size() != event.Bytes.data() + event.Bytes.size())
            std::abort();
        if (event.Track >= Tracks || event.Tick < 0)
            std::abort();
        if (!Events.empty() &&
            (event.Offset <= Events.back().Offset ||
             (event.Track == Events.back().Track && event.Tick < Events.back().Tick) ||
             event.Track < Events.back().Track))
            std::abort();
        if (event.IsChannel()) {
            const unsigned kind = event.Status & 0xF0u;
            if (event.Status < 0x80 ||
                event.Data.size() != (kind == 0xC0 || kind == 0xD0 ? 1u : 2u))
                std::abort();
            for (char c : event.Data) {
                if (static_cast<unsigned char>(c) >= 0x80)
                    std::abort();
            }
            if (event.Running != (static_cast<unsigned char>(event.Bytes[0]) < 0x80))
                std::abort();
        } else if (!event.IsMeta() && !event.IsSysEx()) {
            std::abort();
        }
        Events.push_back({event.Track, event.Tick, event.Offset, event.Bytes.size()});
        return Events.size() == StopAfter ? Midi::Step::Stop : Midi::Step::Go;
    }

    std::string_view Bytes;
    std::size_t StopAfter;
    unsigned Tracks = 0;
    std::vector<Seen> Events;
};

void CheckWords(std::string_view bytes) {
    const Midi::SongWords words = Midi::ReadSongWords(bytes);
    if ((words.Kind == Midi::WordsKind::None) != words.Syllables.empty())
        std::abort();
    const bool kar = words.Kind == Midi::WordsKind::KarText;
    std::size_t plain = 0;
    for (std::size_t i = 0; i < words.Syllables.size(); ++i) {
        const Midi::Syllable& syllable = words.Syllables[i];
        if (syllable.Text.empty() || bytes.find(syllable.Text) == std::string_view::npos ||
            syllable.Text.find_first_of(kar ? "/\r\n" : "\r\n") != std::string::npos ||
            (i > 0 && syllable.Tick < words.Syllables[i - 1].Tick) || syllable.Tick < 0 ||
            (i == 0 && syllable.NewLine) || (syllable.NewParagraph && !syllable.NewLine))
            std::abort();
        plain += syllable.Text.size() + (syllable.NewParagraph ? 2 : syllable.NewLine ? 1 : 0);
        const auto [first, last] = Midi::WordsLine(words, i);
        if (first > i || last <= i || last > words.Syllables.size() ||
            (first > 0 && !words.Syllables[first].NewLine) ||
            (last < words.Syllables.size() && !words.Syllables[last].NewLine))
            std::abort();
    }
    if (Midi::WordsPlainText(words).size() != plain)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    std::vector<std::string> seeds = SequencerSeeds();
    Smf::Track header;
    header.Meta(0, 0x01, "@KMIDI KARAOKE FILE").End(0);
    Smf::Track kar;
    kar.Meta(0, 0x01, "@LJPN").Meta(0, 0x01, "@T\x82\xA0").Meta(10, 0x01, "\\\x82\xA0");
    kar.Meta(10, 0x01, "/ a").Meta(10, 0x01, "b/c").End(0);
    Smf::Track lyrics;
    lyrics.Meta(0, 0x05, "\xE3\x81\x82\r").Meta(5, 0x05, "").Meta(5, 0x05, "x\ny").End(0);
    seeds.push_back(Smf::File({header, kar}));
    seeds.push_back(Smf::File({header, kar, lyrics}));
    WriteSeeds(*argc, *argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Checks whole(bytes, 0);
    const Midi::SmfWalk walk = Midi::WalkSmf(bytes, whole);
    if (walk.End == Midi::SmfEnd::Stopped)
        std::abort();

    // Read as a start, the whole bytes give the same events while the chunks fit.
    Checks start(bytes, 0);
    Midi::WalkSmf(bytes, start, Midi::SmfBytes::Start);
    if (start.Events.size() < whole.Events.size() ||
        !std::equal(whole.Events.begin(), whole.Events.end(), start.Events.begin()))
        std::abort();

    // A prefix, read as a start, gives the first events of the whole.
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    Checks prefix(bytes.substr(0, cut), 0);
    Midi::WalkSmf(bytes.substr(0, cut), prefix, Midi::SmfBytes::Start);
    if (prefix.Events.size() > start.Events.size() ||
        !std::equal(prefix.Events.begin(), prefix.Events.end(), start.Events.begin()))
        std::abort();

    // Stopped after some events, the walk saw exactly those.
    if (!start.Events.empty()) {
        const std::size_t stopAfter = 1 + size % start.Events.size();
        Checks stopped(bytes, stopAfter);
        if (Midi::WalkSmf(bytes, stopped, Midi::SmfBytes::Start).End != Midi::SmfEnd::Stopped ||
            stopped.Events.size() != stopAfter)
            std::abort();
    }
    CheckWords(bytes);
    return 0;
}
