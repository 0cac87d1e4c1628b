// A MIDI port on RtMidi: a port of the ALSA sequencer, or a MIDI input port of a JACK server
// (the server the environment names, as every JACK client finds it). RtMidi is held only here.
#pragma once

#include "platform/mci/midi_port.h"

#include <cstddef>
#include <memory>
#include <string>

class RtMidiOut;

namespace MidiOut {

enum class Backend { Alsa, Jack };

class RtMidiPort : public MidiPort {
public:
    // clientName is how the program shows itself to the MIDI system.
    RtMidiPort(Backend backend, std::string clientName);
    ~RtMidiPort() override;
    RtMidiPort(const RtMidiPort&) = delete;
    RtMidiPort& operator=(const RtMidiPort&) = delete;

    std::vector<std::string> Ports() override;
    PortResult Open(const std::string& name) override;
    PortResult Send(std::span<const unsigned char> message) override;
    void Close() override;
    bool IsOpen() const override;
    bool Gone() override;

    // Messages RtMidi did not take (its buffer to the JACK server was full) since the open.
    std::size_t Dropped() const { return DroppedCount; }

    // RtMidi's error callback; public only so that the callback can reach it.
    void Fault(bool driverError);

private:
    // The RtMidi client, made at first need; false when the MIDI system cannot be reached.
    bool Connect();

    Backend Api;
    std::string ClientName;
    std::unique_ptr<RtMidiOut> Out;
    std::string Name;    // the port as the user named it
    std::string Listed;  // the port as the system lists it
    bool Failed = false; // RtMidi reported an error since the port was opened
    bool Warned = false; // RtMidi said anything at all, warnings too
    bool Sending = false;
    std::size_t DroppedCount = 0;
};

// Whether a listed port is the one the user named: the same name, or the same but for the
// numbers the ALSA sequencer puts at a name's end ("... 128:0"), which change from one session
// to the next.
bool SamePortName(const std::string& listed, const std::string& wanted);

} // namespace MidiOut
