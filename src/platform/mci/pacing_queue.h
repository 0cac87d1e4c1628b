// Messages on their way to a MIDI port, sent at a bounded rate. RtMidi's JACK back end writes
// what it is handed into the next JACK cycle's buffer and drops, without a word, whatever does
// not fit there; a song that sets up every channel at its first tick hands it thousands of
// bytes at once. The queue takes the messages in the order they come and lets out, per block
// of the clock that drives it, no more than its limits: later messages wait for later blocks,
// and none is lost or reordered. A message larger than the byte limit (a long System
// Exclusive message, which a port takes only whole) goes out alone in a block of its own. A
// port that has taken all it can before its own next cycle answers Busy, and the rest waits
// for the next block.
// Pushes may come from any thread; one thread at a time drains (the clock's).
#pragma once

#include "platform/mci/midi_port.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

namespace MidiOut {

struct PacingLimits {
    std::size_t MessagesPerBlock = 8;
    std::size_t BytesPerBlock = 64;
};

class PacingQueue {
public:
    explicit PacingQueue(PacingLimits limits = {});

    void Push(std::span<const unsigned char> message);
    void Push(const std::vector<std::vector<unsigned char>>& messages);
    // One block's worth: sends the messages at the head of the queue, up to the limits or
    // until the port is busy, and answers the port's first error (the message it failed on is
    // dropped with the rest: a port that went away takes nothing more, and a port opened again
    // begins clean).
    PortResult Drain(MidiPort& port);
    // Drops every message waiting.
    void Clear();
    std::size_t Waiting() const;
    const PacingLimits& Limits() const { return Bound; }

private:
    PacingLimits Bound;
    mutable std::mutex Lock;
    std::deque<std::vector<unsigned char>> Messages;
    std::vector<std::vector<unsigned char>> Block; // the block being sent, outside the lock
};

} // namespace MidiOut
