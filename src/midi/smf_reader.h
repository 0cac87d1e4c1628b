// The one reader of a Standard MIDI File's events. It walks the header and every track chunk
// once, in file order, and hands each event to a visitor with its absolute tick and its track:
// channel events (running status resolved), System Exclusive in both forms (F0, and F7 for a
// packet that goes on with one, or an escape), and meta events. What an event means is the
// visitor's business: the player's file check, the song's length and tempo map, the reset
// file's System Exclusive and the title all read the walk, each keeping its own rules.
//
// The walk itself refuses only what no reading could get past: bytes that do not begin with an
// "MThd" header of at least six bytes, fewer track chunks than it counts, a chunk or an event
// that runs past its bytes, a number longer than four bytes, a data byte with no status to repeat
// (also after a meta or System Exclusive event, where the synthesiser's player keeps none), a data
// byte of a channel event that is a status byte, and the real-time and common messages
// (F1-F6, F8-FE), which have no place in a file. An end-of-track meta event ends its track,
// and whatever the chunk holds after it is not read. Standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Midi {

// The header chunk, as written.
struct SmfHeader {
    std::uint32_t Length = 0; // of its data: 6 in a well-made file, at least 6 here
    unsigned Format = 0;      // bytes 8 and 9
    unsigned Tracks = 0;      // the track chunks the walk reads, bytes 10 and 11
    unsigned Division = 0;    // bytes 12 and 13: ticks per quarter note, or SMPTE with bit 15
};

inline constexpr unsigned char MetaStatus = 0xFF;
inline constexpr unsigned char SysExStatus = 0xF0;
inline constexpr unsigned char SysExPacketStatus = 0xF7;

namespace MetaType {
inline constexpr unsigned char SequenceNumber = 0x00;
inline constexpr unsigned char Text = 0x01;
inline constexpr unsigned char Copyright = 0x02;
inline constexpr unsigned char TrackName = 0x03;
inline constexpr unsigned char Lyric = 0x05;
inline constexpr unsigned char EndOfTrack = 0x2F;
inline constexpr unsigned char Tempo = 0x51;
inline constexpr unsigned char SmpteOffset = 0x54;
inline constexpr unsigned char TimeSignature = 0x58;
inline constexpr unsigned char KeySignature = 0x59;
} // namespace MetaType

struct SmfEvent {
    std::int64_t Tick = 0; // from the start of its track, the sum of the delta times
    unsigned Track = 0;    // 0 for the first track chunk; chunks of other kinds do not count
    // 0x80-0xEF for a channel event (also one written with running status), SysExStatus,
    // SysExPacketStatus or MetaStatus.
    unsigned char Status = 0;
    unsigned char Type = 0; // a meta event's type; 0 for the others
    // A channel event's one or two data bytes; the bytes after a System Exclusive event's
    // length (the F0 not among them, the closing F7 among them when it is there); a meta
    // event's data.
    std::string_view Data;
    // The event as it stands in the file, from its status byte (or its first data byte, under
    // running status) to its last byte, without the delta time before it.
    std::string_view Bytes;
    std::size_t Offset = 0; // where Bytes begin, from the start of the walked bytes
    bool Running = false;   // written without its status byte
    // So a MIDI output sends a channel event as Status and Data, also under running status,
    // and an F0 event as 0xF0 and Data; lyrics are the Data of Text and Lyric meta events, in
    // the file's own code (often Shift-JIS); the state of every channel at a tick is the
    // channel events before it, in the order the walk hands them on within each track.

    bool IsChannel() const { return Status < 0xF0; }
    bool IsMeta() const { return Status == MetaStatus; }
    bool IsSysEx() const { return Status == SysExStatus || Status == SysExPacketStatus; }
    unsigned Channel() const { return Status & 0x0Fu; }
};

// The visitor's answer: read on, or end the walk here.
enum class Step { Go, Stop };

// A visitor derives from this and declares the calls it wants (OnEvent at least), with these
// signatures; the others read on. The walk calls them directly, without a virtual call: it
// is a template on the visitor, so that the file check, which reads every event of a long
// song at its open, costs what a reader of its own would.
class SmfVisitor {
public:
    Step OnHeader(const SmfHeader&) { return Step::Go; }
    // Every chunk after the header, before a track chunk's events: its four-byte name and
    // its data.
    Step OnChunk(std::string_view /*id*/, std::string_view /*data*/) { return Step::Go; }
    // Step OnEvent(const SmfEvent& event): every event, in file order.
    // A track chunk read to its end-of-track event, or to the end of its data without one;
    // ticks is its length, the delta times up to there.
    Step OnTrackEnd(unsigned /*track*/, std::int64_t /*ticks*/) { return Step::Go; }
};

enum class SmfEnd {
    Done,    // every track the header counts was read
    Stopped, // the visitor said Stop
    Broken,  // the bytes cannot be read on: SmfWalk says where
};

struct SmfWalk {
    SmfEnd End = SmfEnd::Done;
    // Where a broken walk broke: the track (among the track chunks), the tick the delta times
    // had reached there, and the status of the event being read (0 in a header, between
    // events, or before an event's status byte was read).
    unsigned Track = 0;
    std::int64_t Tick = 0;
    unsigned char Status = 0;
};

// How far the walk trusts the bytes it has.
enum class SmfBytes {
    Whole, // the whole file: a chunk that runs past the bytes is a broken file
    Start, // the file's start: a chunk that runs past the bytes is read as far as they go
};

// Walks the bytes of a Standard MIDI File ("MThd" first; an RMID file's data chunk holds one).
template <class Visitor>
SmfWalk WalkSmf(std::string_view smf, Visitor& visitor, SmfBytes bytes = SmfBytes::Whole);

} // namespace Midi

#include "midi/smf_walk.h"
