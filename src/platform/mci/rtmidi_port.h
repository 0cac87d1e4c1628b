// A MIDI port on RtMidi: a port of the ALSA sequencer, or a MIDI input port of a JACK server
// (the server the environment names, as every JACK client finds it). RtMidi is held only here.
#pragma once

#include "platform/mci/midi_port.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class RtMidiOut;
typedef struct _jack_client jack_client_t;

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

    // What a JACK port takes in one cycle. RtMidi's JACK back end writes every message it holds
    // into the next cycle's buffer and drops what does not fit (some 250 short messages at 64
    // frames); a message sent just as a cycle begins may land in the next, with that cycle's
    // own, so the budget is under half of that. A message counts its bytes and the buffer's
    // header for it; a message larger than the budget goes alone, at the start of a cycle.
    static constexpr std::size_t JackCycleBytes = 1024;
    static constexpr std::size_t JackEventBytes = 8;

    // RtMidi's error callback; public only so that the callback can reach it.
    void Fault(bool driverError);

private:
    // The RtMidi client, made at first need; false when the MIDI system cannot be reached.
    bool Connect();
    // Gone, for a JACK port: asked through the clock client.
    bool JackGone();

    Backend Api;
    std::string ClientName;
    std::unique_ptr<RtMidiOut> Out;
    std::string Name;   // the port as the user named it
    std::string Listed; // the port as the system lists it
    // RtMidi reported an error since the port was opened; Gone sets it too, from the UI thread
    // while the audio thread sends.
    std::atomic<bool> Failed{false};
    bool Warned = false; // RtMidi said anything at all, warnings too
    bool Sending = false;
    std::size_t DroppedCount = 0;
    // Under JACK, a client of our own that reads the server's cycle (RtMidi keeps its own
    // client to itself), and what was sent in the cycle it saw last.
    jack_client_t* Clock = nullptr;
    std::uint32_t CycleFrame = 0;
    std::size_t CycleBytes = 0;
};

// Whether a listed port is the one the user named: the same name, or the same but for the
// numbers the ALSA sequencer puts at a name's end ("... 128:0"), which change from one session
// to the next.
bool SamePortName(const std::string& listed, const std::string& wanted);

} // namespace MidiOut
