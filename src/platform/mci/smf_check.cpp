#include "platform/mci/smf_check.h"

#include <algorithm>
#include <cstddef>

namespace SmfCheck {
namespace {

std::uint32_t Big32(std::string_view bytes, std::size_t at) {
    return (std::uint32_t{static_cast<unsigned char>(bytes[at])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8) |
           std::uint32_t{static_cast<unsigned char>(bytes[at + 3])};
}

// Reads one track chunk's events, each of which must end inside the chunk.
class TrackReader {
public:
    // Tempo changes, when given, are added to tempos as (tick, microseconds per quarter).
    explicit TrackReader(std::string_view track,
                         std::vector<std::pair<std::int64_t, std::uint32_t>>* tempos = nullptr)
        : Track(track), Tempos(tempos) {}

    // The track's length in ticks, up to its end-of-track event, once Read answered.
    std::int64_t Ticks() const { return Elapsed; }

    MciError Read() {
        int runningStatus = -1;
        while (Pos < Track.size()) {
            std::uint32_t delta = 0;
            if (!ReadNumber(delta))
                return MCIERR_NOT_MIDI_FILE;
            Elapsed += delta;
            if (Elapsed > MaxTrackTicks)
                return MCIERR_NOT_MIDI_FILE;
            int status = 0;
            if (!Byte(status))
                return MCIERR_NOT_MIDI_FILE;
            if (status < 0x80) {
                // A data byte repeats the last channel status. After a meta or system
                // exclusive event there is none (the player would read it differently).
                if (runningStatus < 0)
                    return MCIERR_NOT_MIDI_FILE;
                --Pos;
                status = runningStatus;
            }
            if (status < 0xF0) {
                runningStatus = status;
                if (!ChannelData(status))
                    return MCIERR_NOT_MIDI_FILE;
                continue;
            }
            runningStatus = -1;
            if (status == 0xF0) {
                if (!SkipCounted())
                    return MCIERR_NOT_MIDI_FILE;
            } else if (status == 0xF7) {
                return MCIERR_UNSUPPORTED_MIDI_FILE;
            } else if (status == 0xFF) {
                bool endOfTrack = false;
                if (!Meta(endOfTrack))
                    return MCIERR_NOT_MIDI_FILE;
                if (endOfTrack)
                    return MCIERR_NONE; // the rest of the chunk is ignored, by the player too
            } else {
                return MCIERR_NOT_MIDI_FILE; // real-time and common messages have no place here
            }
        }
        return MCIERR_NONE;
    }

private:
    bool Byte(int& value) {
        if (Pos >= Track.size())
            return false;
        value = static_cast<unsigned char>(Track[Pos++]);
        return true;
    }

    // A variable-length number: at most four bytes, seven bits each.
    bool ReadNumber(std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            int byte = 0;
            if (!Byte(byte))
                return false;
            value = (value << 7) | static_cast<std::uint32_t>(byte & 0x7F);
            if ((byte & 0x80) == 0)
                return true;
        }
        return false;
    }

    bool Skip(std::uint32_t count) {
        if (count > Track.size() - Pos)
            return false;
        Pos += count;
        return true;
    }

    bool SkipCounted() {
        std::uint32_t length = 0;
        return ReadNumber(length) && Skip(length);
    }

    bool ChannelData(int status) {
        const int kind = status & 0xF0;
        const int count = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        for (int i = 0; i < count; ++i) {
            int data = 0;
            if (!Byte(data) || data >= 0x80)
                return false;
        }
        return true;
    }

    bool Meta(bool& endOfTrack) {
        int type = 0;
        std::uint32_t length = 0;
        if (!Byte(type) || !ReadNumber(length) || length > Track.size() - Pos)
            return false;
        const std::string_view data = Track.substr(Pos, length);
        Pos += length;
        // The player refuses these meta events when their length is not the fixed one.
        switch (type) {
        case 0x2F:
            endOfTrack = true;
            return length == 0;
        case 0x51: { // tempo in microseconds per quarter note; 0 would stop time
            if (length != 3 || (data[0] == 0 && data[1] == 0 && data[2] == 0))
                return false;
            if (Tempos != nullptr)
                Tempos->emplace_back(Elapsed,
                                     (std::uint32_t{static_cast<unsigned char>(data[0])} << 16) |
                                         (std::uint32_t{static_cast<unsigned char>(data[1])} << 8) |
                                         static_cast<unsigned char>(data[2]));
            return true;
        }
        case 0x54:
            return length == 5;
        case 0x58:
            return length == 4;
        case 0x59:
            return length == 2;
        default:
            return true;
        }
    }

    std::string_view Track;
    std::vector<std::pair<std::int64_t, std::uint32_t>>* Tempos;
    std::size_t Pos = 0;
    std::int64_t Elapsed = 0;
};

bool PrintableId(std::string_view id) {
    for (char c : id) {
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

} // namespace

MciError Check(std::string_view smf, std::string* playable) {
    if (smf.size() < 14 || smf.substr(0, 4) != "MThd")
        return MCIERR_NOT_MIDI_FILE;
    if (Big32(smf, 4) != 6)
        return MCIERR_NOT_MIDI_FILE;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(smf[at]); };
    if (byte(8) != 0 || byte(9) > 2)
        return MCIERR_NOT_MIDI_FILE;
    const unsigned count = (unsigned{byte(10)} << 8) | byte(11);
    if (count == 0)
        return MCIERR_NOT_MIDI_FILE;
    if (count > MaxTracks)
        return MCIERR_UNSUPPORTED_MIDI_FILE;
    if (byte(12) & 0x80)
        return MCIERR_UNSUPPORTED_MIDI_FILE; // SMPTE time
    if (byte(12) == 0 && byte(13) == 0)
        return MCIERR_NOT_MIDI_FILE; // no ticks per quarter note

    std::size_t pos = 14;
    unsigned found = 0;
    std::string tracks;
    while (found < count) {
        if (smf.size() - pos < 8)
            return MCIERR_NOT_MIDI_FILE;
        const std::string_view id = smf.substr(pos, 4);
        const std::uint32_t length = Big32(smf, pos + 4);
        pos += 8;
        if (length > smf.size() - pos)
            return MCIERR_NOT_MIDI_FILE;
        if (id == "MTrk") {
            const MciError error = TrackReader(smf.substr(pos, length)).Read();
            if (error != MCIERR_NONE)
                return error;
            if (playable != nullptr)
                tracks.append(smf.substr(pos - 8, length + 8));
            ++found;
        } else if (!PrintableId(id)) {
            return MCIERR_NOT_MIDI_FILE; // chunks of other kinds are passed over, junk is not
        }
        pos += length;
    }
    if (playable != nullptr) {
        playable->assign(smf.substr(0, 14));
        playable->append(tracks);
    }
    return MCIERR_NONE;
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

std::int64_t Length(std::string_view smf, TempoMap* tempo) {
    if (smf.size() < 14 || smf.substr(0, 4) != "MThd")
        return -1;
    // The tracks the header counts, as the player reads them; whatever follows is not song.
    const unsigned count =
        (unsigned{static_cast<unsigned char>(smf[10])} << 8) | static_cast<unsigned char>(smf[11]);
    std::int64_t longest = 0;
    std::vector<std::pair<std::int64_t, std::uint32_t>> tempos;
    std::size_t pos = 14;
    for (unsigned found = 0; found < count;) {
        if (smf.size() - pos < 8)
            return -1;
        const std::uint32_t length = Big32(smf, pos + 4);
        if (length > smf.size() - pos - 8)
            return -1;
        if (smf.substr(pos, 4) == "MTrk") {
            TrackReader reader(smf.substr(pos + 8, length), tempo ? &tempos : nullptr);
            if (reader.Read() != MCIERR_NONE)
                return -1;
            longest = std::max(longest, reader.Ticks());
            ++found;
        }
        pos += 8 + std::size_t{length};
    }
    if (tempo != nullptr) {
        const int division =
            (int{static_cast<unsigned char>(smf[12])} << 8) | static_cast<unsigned char>(smf[13]);
        *tempo = TempoMap(division, std::move(tempos));
    }
    return longest;
}

} // namespace SmfCheck
