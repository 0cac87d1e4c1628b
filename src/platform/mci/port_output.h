// The MIDI port the songs play through, with what stands between the player and it: the paced
// queue (a port's cycle takes only so much), the table of sounding notes (seen by every message
// on its way, so that a stop leaves none hanging) and the settle time a module needs after a
// reset before the song's first event. Everything but Open, Close and Gone is called holding
// the engine's RenderLock: the player's events and the drain come on the audio thread, the
// commands on the UI thread. The player's events may come ahead of their time, each with the
// time it is due at; the table reads a message as it leaves.
#pragma once

#include "platform/mci/midi_port.h"
#include "platform/mci/pacing_queue.h"
#include "platform/mci/sounding_notes.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace MidiOut {

// Makes the port of that name and opens it: the ALSA sequencer's, or else JACK's. A port that
// does not open comes back null, with the reason in result.
using PortOpener =
    std::function<std::unique_ptr<MidiPort>(const std::string& name, PortResult& result)>;
std::unique_ptr<MidiPort> OpenSystemPort(const std::string& name, PortResult& result);

class PortOutput {
public:
    explicit PortOutput(PortOpener opener = OpenSystemPort);

    // Opens the port (nothing waits for it then, and nothing sounds there that we know of).
    PortResult Open(const std::string& name);
    void Close();
    bool IsOpen() const { return Port != nullptr; }
    const std::string& Name() const { return PortName; }
    // Whether the open port went away; asks the system, so it is for the UI thread, now and
    // then. Safe beside the audio thread's sending.
    bool Gone();

    using Clock = std::chrono::steady_clock;
    // One message, or several in order, for the port: at once, or not before due.
    void Send(std::span<const unsigned char> message, Clock::time_point due = PacingQueue::AtOnce);
    void Send(const std::vector<std::vector<unsigned char>>& messages);
    // Note-off for every sounding note, then pedal up, CC123 and CC120 on every channel: now,
    // for a command (what was due later goes first at once, but its note-ons: see
    // PacingQueue::Hurry), or at due after everything sent before (a song's end).
    void AllOff();
    void AllOffAt(Clock::time_point due);
    // The port's start between songs (see PortCleanStart).
    void CleanStart();
    // After a reset: the next song starts that long after the last message waiting has left,
    // by the clock on the wall: the blocks that clock the port come in a burst after a late
    // wake, and a module counts its time as we do.
    void Settle(std::chrono::steady_clock::duration time);
    // One block of the clock: sends what the queue lets out of what is due by now, no sooner
    // than pace after the last time it let anything out (the queue's limits are per block of
    // that length). An error other than Busy means the port went away.
    PortResult Block(Clock::time_point now, Clock::duration pace);
    // When the next message waiting may leave; max() when none waits.
    Clock::time_point NextDue() const;
    // Nothing waits and the settle time is over: a song starts now.
    bool Ready() const;
    std::size_t Waiting() const { return Queue.Waiting(); }

private:
    PortOpener Opener;
    std::unique_ptr<MidiPort> Port;
    std::string PortName;
    PacingQueue Queue;
    SoundingNotes Notes;
    std::chrono::steady_clock::duration SettleTime{};
    std::chrono::steady_clock::time_point SettleFrom; // the last message left then
    bool SettleStarted = false;
    Clock::time_point DrainAllowed{}; // the next block may begin then
};

} // namespace MidiOut
