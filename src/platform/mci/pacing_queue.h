// Messages on their way to a MIDI port, sent at a bounded rate. RtMidi's JACK back end writes
// what it is handed into the next JACK cycle's buffer and drops, without a word, whatever does
// not fit there; a song that sets up every channel at its first tick hands it thousands of
// bytes at once. The queue takes the messages in the order they come and lets out, per block
// of the clock that drives it, no more than its limits: later messages wait for later blocks,
// and none is lost or reordered. A message larger than the byte limit (a long System
// Exclusive message, which a port takes only whole) goes out alone in a block of its own. A
// port that has taken all it can before its own next cycle answers Busy, and the rest waits
// for the next block.
// A message may carry the time it is due at (the clock works out the player's events ahead of
// time): it leaves no earlier, and those behind it wait for it, so the order stays the song's.
// A message of no time is due at once. The silencing of the port can wait in the queue in the
// same way: it is worked out from the notes sounding as it leaves, after everything before it.
// Pushes may come from any thread; one thread at a time drains (the clock's).
#pragma once

#include "platform/mci/midi_port.h"
#include "platform/mci/sounding_notes.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

namespace MidiOut {

// Per block of 64 frames (1.3 ms at 48 kHz): a chord of a whole band struck at one tick (the
// note-offs and note-ons of a dozen parts) leaves in one block and sounds together; a song's
// thousands of set-up messages at its first tick leave at some 48,000 a second. A port whose
// cycle takes less answers Busy (RtMidiPort under JACK).
struct PacingLimits {
    std::size_t MessagesPerBlock = 64;
    std::size_t BytesPerBlock = 256;
};

class PacingQueue {
public:
    using Clock = std::chrono::steady_clock;
    // The time of a message due at once.
    static constexpr Clock::time_point AtOnce{};

    explicit PacingQueue(PacingLimits limits = {});

    void Push(std::span<const unsigned char> message, Clock::time_point due = AtOnce);
    void Push(const std::vector<std::vector<unsigned char>>& messages);
    // The port's silencing (SoundingNotes::AllOff), worked out as it leaves.
    void PushSilence(Clock::time_point due = AtOnce);
    // One block's worth: sends the messages at the head of the queue that are due by now, up
    // to the limits or until the port is busy, and answers the port's first error (the message
    // it failed on is dropped with the rest: a port that went away takes nothing more, and a
    // port opened again begins clean). Notes, when given, reads every message that leaves and
    // makes the silencing.
    PortResult Drain(MidiPort& port, Clock::time_point now = Clock::time_point::max(),
                     SoundingNotes* notes = nullptr);
    // Everything due after now is made due at once, but a note-on: the silencing that follows
    // would cut it at once. What a song had still to send before a stop (its controllers, its
    // programs, its note-offs) reaches the port, and nothing is heard of the time cut short.
    void Hurry(Clock::time_point now);
    // Drops every message waiting.
    void Clear();
    std::size_t Waiting() const;
    // When the head of the queue is due; max() when nothing waits.
    Clock::time_point NextDue() const;
    const PacingLimits& Limits() const { return Bound; }

private:
    struct Entry {
        std::vector<unsigned char> Bytes; // empty: the silencing
        Clock::time_point Due;
    };
    PacingLimits Bound;
    mutable std::mutex Lock;
    std::deque<Entry> Messages;
    std::vector<Entry> Block; // the block being sent, outside the lock
};

} // namespace MidiOut
