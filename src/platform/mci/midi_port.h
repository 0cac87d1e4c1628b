// A MIDI output port: the user's synthesiser module on a MIDI interface, or a software synth
// listening on the ALSA sequencer or JACK. The sequencer sends whole messages through it (a
// channel message with its status byte, a System Exclusive message from F0 to F7); how they
// reach the port is the implementation's business (RtMidiPort, or a recorder in tests).
#pragma once

#include <span>
#include <string>
#include <vector>

namespace MidiOut {

enum class PortStatus {
    Ok,
    NoSystem, // the MIDI system itself cannot be reached (no ALSA sequencer, no JACK server)
    NotFound, // no port of that name
    Gone,     // the port, or the system under it, went away since it was opened
    NotOpen,  // nothing is open to send to
    Busy,     // not an error: the port takes no more before its next cycle; send it again later
};

struct PortResult {
    PortStatus Status = PortStatus::Ok;
    // The port's name as the user chose it, so that a message can name it.
    std::string Port;
    bool Ok() const { return Status == PortStatus::Ok; }
};

class MidiPort {
public:
    virtual ~MidiPort() = default;
    // The names of the ports that can be opened now; empty when there are none or the system
    // cannot be reached.
    virtual std::vector<std::string> Ports() = 0;
    // Opens the port of that name, closing the one that was open.
    virtual PortResult Open(const std::string& name) = 0;
    // Sends one whole message, or answers Busy and takes nothing.
    virtual PortResult Send(std::span<const unsigned char> message) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Whether the open port has gone away (its interface unplugged, its server stopped, its
    // client gone); false when nothing is open.
    virtual bool Gone() = 0;
};

// The text shown to the user for an error, naming the port; empty for Ok and Busy.
std::string PortErrorText(const PortResult& result);

} // namespace MidiOut
