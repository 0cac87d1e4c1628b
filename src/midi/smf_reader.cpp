/*
 * Walks a Standard MIDI File's bytes from front to back and hands the header, the chunks and the
 * events to a visitor. WalkSmf checks the header, steps from chunk to chunk and gives each track
 * chunk to a TrackWalk of its own. Both write to one SmfWalk, which is kept current while reading,
 * so a walk that ends early already holds the track, tick and status it had reached. A Stop, from
 * the visitor or from a failed read, goes straight back up to the caller.
 */
#include "midi/smf_reader.h"

namespace Midi {
namespace {

// A plain char may be signed: without the cast 0x90 could become a huge unsigned value and fail
// the range tests on a status. The index is not checked here, so callers compare it with the size
// first.
unsigned Byte(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

std::uint32_t Big32(std::string_view bytes, std::size_t at) {
    return (std::uint32_t{Byte(bytes, at)} << 24) | (std::uint32_t{Byte(bytes, at + 1)} << 16) |
           (std::uint32_t{Byte(bytes, at + 2)} << 8) | std::uint32_t{Byte(bytes, at + 3)};
}

// Reads one track chunk's events, each of which must end inside the chunk.
class TrackWalk {
public:
    TrackWalk(std::string_view file, std::size_t begin, std::size_t end, unsigned track,
              SmfVisitor& visitor, SmfWalk& walk)
        : File(file), Pos(begin), End(end), Visitor(visitor), Walk(walk) {
        Event.Track = track;
    }

    // Go when the track was read to its end, Stop when the walk ends here (walk says why).
    Step Read() {
        int runningStatus = -1;
        while (Pos < End) {
            // Cleared before the delta time is read, so that a break there does not report the
            // status of the event before.
            Walk.Status = 0;
            std::uint32_t delta = 0;
            if (!Number(delta))
                return Broken();
            Event.Tick += delta;
            Walk.Tick = Event.Tick;
            const std::size_t start = Pos;
            unsigned status = 0;
            if (!Next(status))
                return Broken();
            Event.Running = status < 0x80;
            if (Event.Running) {
                if (runningStatus < 0)
                    return Broken();
                // Gives the byte back: it is the first data byte, which SkipData must check and
                // Data must include.
                --Pos;
                status = static_cast<unsigned>(runningStatus);
            }
            Walk.Status = static_cast<unsigned char>(status);
            Event.Status = static_cast<unsigned char>(status);
            Event.Type = 0;
            if (status < 0xF0) {
                runningStatus = static_cast<int>(status);
                const unsigned kind = status & 0xF0;
                const std::size_t data = Pos;
                if (!SkipData(kind == 0xC0 || kind == 0xD0 ? 1 : 2))
                    return Broken();
                Event.Data = File.substr(data, Pos - data);
            } else {
                runningStatus = -1;
                if (status == MetaStatus) {
                    unsigned type = 0;
                    if (!Next(type))
                        return Broken();
                    Event.Type = static_cast<unsigned char>(type);
                } else if (status != SysExStatus && status != SysExPacketStatus) {
                    return Broken();
                }
                if (!Counted(Event.Data))
                    return Broken();
            }
            Event.Bytes = File.substr(start, Pos - start);
            Event.Offset = start;
            if (Visitor.OnEvent(Event) == Step::Stop)
                return Stopped();
            if (Event.IsMeta() && Event.Type == MetaType::EndOfTrack)
                break; // the rest of the chunk is not read, by the synthesiser's player either
        }
        // No event is being read any more, so a Stop from OnTrackEnd leaves no status behind.
        Walk.Status = 0;
        return Visitor.OnTrackEnd(Event.Track, Event.Tick) == Step::Stop ? Stopped() : Step::Go;
    }

private:
    bool Next(unsigned& value) {
        // Pos never passes End, which keeps End - Pos in Counted from wrapping.
        if (Pos >= End)
            return false;
        value = Byte(File, Pos++);
        return true;
    }

    // A variable-length number: at most four bytes, seven bits each.
    bool Number(std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            unsigned byte = 0;
            if (!Next(byte))
                return false;
            // The bytes 0x81 0x48 give 1, then 1 * 128 + 72 = 200; the clear top bit of 0x48 ends
            // the number.
            value = (value << 7) | (byte & 0x7F);
            if ((byte & 0x80) == 0)
                return true;
        }
        return false;
    }

    bool SkipData(int count) {
        for (int i = 0; i < count; ++i) {
            unsigned data = 0;
            if (!Next(data) || data >= 0x80)
                return false;
        }
        return true;
    }

    // A length and that many bytes, inside the chunk.
    bool Counted(std::string_view& data) {
        std::uint32_t length = 0;
        if (!Number(length) || length > End - Pos)
            return false;
        data = File.substr(Pos, length);
        Pos += length;
        return true;
    }

    // Sets the reason alone, as Read has already stored the tick and the status.
    Step Broken() {
        Walk.End = SmfEnd::Broken;
        return Step::Stop;
    }

    Step Stopped() {
        Walk.End = SmfEnd::Stopped;
        return Step::Stop;
    }

    std::string_view File;
    std::size_t Pos;
    std::size_t End;
    SmfVisitor& Visitor;
    SmfWalk& Walk;
    SmfEvent Event;
};

} // namespace

SmfWalk WalkSmf(std::string_view smf, SmfVisitor& visitor, SmfBytes bytes) {
    SmfWalk walk;
    // Set first, so that the plain returns below report a break.
    walk.End = SmfEnd::Broken;
    // Eight bytes of chunk head and six of data: the reads below go up to index 13.
    if (smf.size() < 14 || smf.substr(0, 4) != "MThd")
        return walk;
    SmfHeader header;
    header.Length = Big32(smf, 4);
    header.Format = (Byte(smf, 8) << 8) | Byte(smf, 9);
    header.Tracks = (Byte(smf, 10) << 8) | Byte(smf, 11);
    header.Division = (Byte(smf, 12) << 8) | Byte(smf, 13);
    if (header.Length < 6 || header.Length > smf.size() - 8)
        return walk;
    if (visitor.OnHeader(header) == Step::Stop) {
        walk.End = SmfEnd::Stopped;
        return walk;
    }
    // A longer header is skipped whole: with a Length of 10 the first chunk is looked for at 18.
    std::size_t pos = 8 + std::size_t{header.Length};
    // Only an MTrk chunk raises track. Any other still moves pos on by at least its eight-byte
    // head, so the loop comes to an end.
    for (unsigned track = 0; track < header.Tracks;) {
        walk.Track = track;
        // Otherwise a break in this chunk's head would report the tick of the track before.
        walk.Tick = 0;
        if (smf.size() - pos < 8)
            return walk; // fewer tracks than the header promised
        const std::string_view id = smf.substr(pos, 4);
        std::size_t length = Big32(smf, pos + 4);
        pos += 8;
        if (length > smf.size() - pos) {
            if (bytes == SmfBytes::Whole)
                return walk;
            length = smf.size() - pos;
        }
        if (visitor.OnChunk(id, smf.substr(pos, length)) == Step::Stop) {
            walk.End = SmfEnd::Stopped;
            return walk;
        }
        if (id == "MTrk") {
            if (TrackWalk(smf, pos, pos + length, track, visitor, walk).Read() == Step::Stop)
                return walk;
            ++track;
        }
        pos += length;
    }
    walk = SmfWalk{};
    return walk;
}

} // namespace Midi
