#include "platform/mci/smf_check.h"

#include "midi/smf_reader.h"

#include <algorithm>
#include <cstddef>

namespace SmfCheck {
namespace {

using Midi::SmfEvent;
using Midi::Step;

std::uint32_t Big24(std::string_view bytes) {
    return (std::uint32_t{static_cast<unsigned char>(bytes[0])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(bytes[1])} << 8) |
           std::uint32_t{static_cast<unsigned char>(bytes[2])};
}

bool PrintableId(std::string_view id) {
    for (char c : id) {
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

// The player's rules, on the one walk over the file: what it refuses, and on the way the
// track chunks to hand it, the longest track and the tempo changes.
class PlayerRules : public Midi::SmfVisitor {
public:
    PlayerRules(std::string_view smf, std::string* playable,
                std::vector<std::pair<std::int64_t, std::uint32_t>>* tempos)
        : Smf(smf), Playable(playable), Tempos(tempos) {}

    MciError Run() {
        const Midi::SmfWalk walk = Midi::WalkSmf(Smf, *this);
        if (walk.End == Midi::SmfEnd::Broken) {
            // The player refuses an F7 event for what it is, before it looks at its length.
            Error = walk.Status == Midi::SysExPacketStatus && walk.Tick <= MaxTrackTicks
                        ? MCIERR_UNSUPPORTED_MIDI_FILE
                        : MCIERR_NOT_MIDI_FILE;
        }
        return Error;
    }

    std::int64_t Longest = 0;

    Step OnHeader(const Midi::SmfHeader& header) {
        if (header.Length != 6 || header.Format > 2 || header.Tracks == 0)
            return Refuse(MCIERR_NOT_MIDI_FILE);
        if (header.Tracks > MaxTracks)
            return Refuse(MCIERR_UNSUPPORTED_MIDI_FILE);
        if (header.Division & 0x8000)
            return Refuse(MCIERR_UNSUPPORTED_MIDI_FILE); // SMPTE time
        if (header.Division == 0)
            return Refuse(MCIERR_NOT_MIDI_FILE); // no ticks per quarter note
        if (Playable != nullptr)
            Playable->assign(Smf.substr(0, 14));
        return Step::Go;
    }

    Step OnChunk(std::string_view id, std::string_view data) {
        if (id != "MTrk") // chunks of other kinds are passed over, junk is not
            return PrintableId(id) ? Step::Go : Refuse(MCIERR_NOT_MIDI_FILE);
        // The player cannot step over other chunks (it takes the next chunk's name for a
        // length), so it gets the track chunks only.
        if (Playable != nullptr)
            Playable->append(id.data(), data.data() + data.size());
        return Step::Go;
    }

    Step OnEvent(const SmfEvent& event) {
        if (event.Tick > MaxTrackTicks)
            return Refuse(MCIERR_NOT_MIDI_FILE);
        if (event.Status == Midi::SysExPacketStatus)
            return Refuse(MCIERR_UNSUPPORTED_MIDI_FILE);
        if (!event.IsMeta())
            return Step::Go;
        const std::size_t length = event.Data.size();
        // The player refuses these meta events when their length is not the fixed one.
        switch (event.Type) {
        case Midi::MetaType::EndOfTrack:
            return length == 0 ? Step::Go : Refuse(MCIERR_NOT_MIDI_FILE);
        case Midi::MetaType::Tempo: // microseconds per quarter note; 0 would stop time
            if (length != 3 || Big24(event.Data) == 0)
                return Refuse(MCIERR_NOT_MIDI_FILE);
            if (Tempos != nullptr)
                Tempos->emplace_back(event.Tick, Big24(event.Data));
            return Step::Go;
        case Midi::MetaType::SmpteOffset:
            return length == 5 ? Step::Go : Refuse(MCIERR_NOT_MIDI_FILE);
        case Midi::MetaType::TimeSignature:
            return length == 4 ? Step::Go : Refuse(MCIERR_NOT_MIDI_FILE);
        case Midi::MetaType::KeySignature:
            return length == 2 ? Step::Go : Refuse(MCIERR_NOT_MIDI_FILE);
        default:
            return Step::Go;
        }
    }

    Step OnTrackEnd(unsigned, std::int64_t ticks) {
        Longest = std::max(Longest, ticks);
        return Step::Go;
    }

private:
    Step Refuse(MciError error) {
        Error = error;
        return Step::Stop;
    }

    std::string_view Smf;
    std::string* Playable;
    std::vector<std::pair<std::int64_t, std::uint32_t>>* Tempos;
    MciError Error = MCIERR_NONE;
};

} // namespace

MciError Check(std::string_view smf, std::string* playable) {
    std::string tracks;
    const MciError error = PlayerRules(smf, playable ? &tracks : nullptr, nullptr).Run();
    if (error == MCIERR_NONE && playable != nullptr)
        *playable = std::move(tracks);
    return error;
}

TempoMap::TempoMap(int division, std::vector<std::pair<std::int64_t, std::uint32_t>> changes)
    : Division(division > 0 ? division : 96) {
    // In time order; of changes at one tick the player keeps the one of the latest track.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::int64_t tick = 0;
    std::uint32_t tempo = 500000;
    std::int64_t at = 0;
    for (const auto& [changeTick, changeTempo] : changes) {
        at += (changeTick - tick) * tempo / Division;
        tick = changeTick;
        tempo = changeTempo;
        if (!Changes.empty() && Changes.back().Tick == tick)
            Changes.back().Tempo = tempo;
        else
            Changes.push_back({tick, tempo, at});
    }
}

std::int64_t TempoMap::Microseconds(std::int64_t tick) const {
    if (tick <= 0)
        return 0;
    const auto after = std::upper_bound(Changes.begin(), Changes.end(), tick,
                                        [](std::int64_t t, const Change& c) { return t < c.Tick; });
    if (after == Changes.begin())
        return tick * 500000 / Division;
    const Change& change = *(after - 1);
    return change.At + (tick - change.Tick) * change.Tempo / Division;
}

std::int64_t TempoMap::TickAt(std::int64_t microseconds) const {
    if (microseconds <= 0)
        return 0;
    const auto after = std::upper_bound(Changes.begin(), Changes.end(), microseconds,
                                        [](std::int64_t us, const Change& c) { return us < c.At; });
    if (after == Changes.begin())
        return microseconds * Division / 500000;
    const Change& change = *(after - 1);
    // A tempo of 0 holds time still: its tick is where every later time falls.
    if (change.Tempo == 0)
        return change.Tick;
    return change.Tick + (microseconds - change.At) * Division / change.Tempo;
}

std::int64_t Length(std::string_view smf, TempoMap* tempo) {
    std::vector<std::pair<std::int64_t, std::uint32_t>> tempos;
    PlayerRules rules(smf, nullptr, tempo ? &tempos : nullptr);
    if (rules.Run() != MCIERR_NONE)
        return -1;
    if (tempo != nullptr) {
        const int division =
            (int{static_cast<unsigned char>(smf[12])} << 8) | static_cast<unsigned char>(smf[13]);
        *tempo = TempoMap(division, std::move(tempos));
    }
    return rules.Longest;
}

} // namespace SmfCheck
