// The walk of smf_reader.h, a template on its visitor; include smf_reader.h, not this.
#pragma once

#include "midi/smf_reader.h"

namespace Midi {
namespace Walking {

// Each byte is widened before its shift: an unsigned char alone would be promoted to int, where
// 0x80 shifted by 24 does not fit. The bytes 00 00 01 02 give 258.
inline std::uint32_t Big32(const unsigned char* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) |
           (std::uint32_t{at[2]} << 8) | std::uint32_t{at[3]};
}

// Reads one track chunk's events, each of which must end inside the chunk.
template <class Visitor> class Track {
public:
    // begin and end are offsets into file, with end at most its size. Base stays on the file's
    // first byte, so that a pointer can be turned back into an offset.
    Track(std::string_view file, std::size_t begin, std::size_t end, unsigned track,
          Visitor& visitor, SmfWalk& walk)
        : File(file), Base(reinterpret_cast<const unsigned char*>(file.data())), Pos(Base + begin),
          End(Base + end), Visitor_(visitor), Walk(walk) {
        Event.Track = track;
    }

    // Go when the track was read to its end, Stop when the walk ends here (walk says why).
    Step Read() {
        // Running status starts afresh in each track. In 00 90 3C 40 60 3C 00 the first event is
        // 0x90 at tick 0; then the delta 0x60 leads to tick 96, where 3C is below 0x80, so 0x90 is
        // repeated with Data 3C 00.
        int runningStatus = -1;
        while (Pos < End) {
            std::uint32_t delta = 0;
            if (!Number(delta))
                return Broken(0);
            Event.Tick += delta;
            const unsigned char* start = Pos;
            // A delta time must be followed by an event, so a chunk that ends right after one is
            // broken.
            if (Pos == End)
                return Broken(0);
            unsigned status = *Pos++;
            Event.Running = status < 0x80;
            if (Event.Running) {
                if (runningStatus < 0)
                    return Broken(0); // a data byte with no status to repeat
                --Pos;
                status = static_cast<unsigned>(runningStatus);
            }
            Event.Status = static_cast<unsigned char>(status);
            // Event is one object refilled for each event, so the type of an earlier meta event
            // has to be cleared.
            Event.Type = 0;
            const unsigned char* data = Pos;
            if (status < 0xF0) {
                runningStatus = static_cast<int>(status);
                const unsigned kind = status & 0xF0;
                const std::size_t count = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
                // The count is tested first, so neither data byte is read past the chunk's end.
                if (static_cast<std::size_t>(End - Pos) < count || Pos[0] >= 0x80 ||
                    (count == 2 && Pos[1] >= 0x80))
                    return Broken(status);
                Pos += count;
            } else {
                runningStatus = -1;
                if (status == MetaStatus) {
                    if (Pos == End)
                        return Broken(status);
                    Event.Type = *Pos++;
                } else if (status != SysExStatus && status != SysExPacketStatus) {
                    return Broken(status); // real-time and common messages have no place here
                }
                std::uint32_t length = 0;
                // The length is compared with the bytes left before Pos moves, so no pointer is
                // formed beyond the chunk.
                if (!Number(length) || length > static_cast<std::size_t>(End - Pos))
                    return Broken(status);
                data = Pos;
                Pos += length;
            }
            Event.Data = View(data, Pos);
            Event.Bytes = View(start, Pos);
            Event.Offset = static_cast<std::size_t>(start - Base);
            if (Visitor_.OnEvent(Event) == Step::Stop)
                return Stopped();
            if (status == MetaStatus && Event.Type == MetaType::EndOfTrack)
                break; // the rest of the chunk is not read, by the synthesiser's player either
        }
        // An empty chunk comes straight here and ends at tick 0.
        return Visitor_.OnTrackEnd(Event.Track, Event.Tick) == Step::Stop ? Stopped() : Step::Go;
    }

private:
    // A variable-length number: at most four bytes, seven bits each.
    bool Number(std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (Pos == End)
                return false;
            const unsigned byte = *Pos++;
            // Four bytes fill 28 bits at most: FF FF FF 7F gives 0x0FFFFFFF, so nothing is shifted
            // out of value.
            value = (value << 7) | (byte & 0x7F);
            if ((byte & 0x80) == 0)
                return true;
        }
        return false;
    }

    // The views point into the walked bytes and copy nothing, so a visitor may keep them only as
    // long as those bytes live.
    std::string_view View(const unsigned char* from, const unsigned char* to) const {
        return File.substr(static_cast<std::size_t>(from - Base),
                           static_cast<std::size_t>(to - from));
    }

    // The place is written here alone, from the event being read. Callers pass 0 until the status
    // is known; under running status that is the repeated one.
    Step Broken(unsigned status) {
        Walk.End = SmfEnd::Broken;
        Walk.Tick = Event.Tick;
        Walk.Status = static_cast<unsigned char>(status);
        return Step::Stop;
    }

    // Tick and Status are left as they were, since they describe a break and not a stop.
    Step Stopped() {
        Walk.End = SmfEnd::Stopped;
        return Step::Stop;
    }

    std::string_view File;
    const unsigned char* Base;
    const unsigned char* Pos;
    const unsigned char* End;
    Visitor& Visitor_;
    SmfWalk& Walk;
    SmfEvent Event;
};

} // namespace Walking

template <class Visitor> SmfWalk WalkSmf(std::string_view smf, Visitor& visitor, SmfBytes bytes) {
    SmfWalk walk;
    walk.End = SmfEnd::Broken;
    if (smf.size() < 14 || smf.substr(0, 4) != "MThd")
        return walk;
    const auto* head = reinterpret_cast<const unsigned char*>(smf.data());
    SmfHeader header;
    header.Length = Walking::Big32(head + 4);
    header.Format = (unsigned{head[8]} << 8) | head[9];
    header.Tracks = (unsigned{head[10]} << 8) | head[11];
    header.Division = (unsigned{head[12]} << 8) | head[13];
    // Keeps pos at or below the size from the start, so that size - pos in the loop cannot wrap.
    if (header.Length < 6 || header.Length > smf.size() - 8)
        return walk;
    if (visitor.OnHeader(header) == Step::Stop) {
        walk.End = SmfEnd::Stopped;
        return walk;
    }
    std::size_t pos = 8 + std::size_t{header.Length};
    for (unsigned track = 0; track < header.Tracks;) {
        walk.Track = track;
        if (smf.size() - pos < 8)
            return walk; // fewer tracks than the header promised
        const std::string_view id = smf.substr(pos, 4);
        std::size_t length = Walking::Big32(head + pos + 4);
        pos += 8;
        if (length > smf.size() - pos) {
            if (bytes == SmfBytes::Whole)
                return walk;
            // The shortened chunk is still read event by event: one cut in the middle breaks the
            // walk, and so does a further track that the header counts.
            length = smf.size() - pos;
        }
        if (visitor.OnChunk(id, smf.substr(pos, length)) == Step::Stop) {
            walk.End = SmfEnd::Stopped;
            return walk;
        }
        if (id == "MTrk") {
            if (Walking::Track<Visitor>(smf, pos, pos + length, track, visitor, walk).Read() ==
                Step::Stop)
                return walk;
            ++track;
        }
        // Goes by the chunk's length and not by where the events ended, so bytes after an
        // end-of-track event are passed over.
        pos += length;
    }
    // A fresh result, so that the last track's number is not left in a walk that is done.
    return SmfWalk{};
}

} // namespace Midi
