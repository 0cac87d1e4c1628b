// A song's events as the bytes a MIDI port takes. A channel event goes out with its status byte
// also when the file wrote it under running status (a port takes each message whole, and a
// module that joins the song late must not read the data bytes as another message). A System
// Exclusive message goes out whole, F0 to F7, in one piece also when the file splits it into
// an F0 packet and F7 packets that go on with it; an F7 event that goes on with nothing is an
// escape, its bytes sent as they are written. Meta events are the file's own: nothing is sent.
#pragma once

#include "midi/smf_reader.h"

#include <span>
#include <string_view>
#include <vector>

namespace MidiOut {

// The bytes of a channel message; data2 is left out for the messages of one data byte
// (program change, channel pressure).
std::vector<unsigned char> ChannelMessage(unsigned char status, unsigned char data1,
                                          unsigned char data2 = 0);

// Data bytes of a channel message after its status byte: 1 or 2.
int ChannelDataBytes(unsigned char status);

class EventBytes {
public:
    // The message this event completes, empty when it completes none (a meta event, an F0
    // packet still waiting for the packets that end it). The bytes hold until the next call.
    std::span<const unsigned char> Take(const Midi::SmfEvent& event);
    // Forgets an unfinished System Exclusive message (a song ended or stopped in the middle
    // of one: a half message is never sent).
    void Reset();
    bool InSysEx() const { return Open; }

private:
    std::vector<unsigned char> Message; // the System Exclusive message, packet by packet
    std::vector<unsigned char> Channel;
    std::vector<unsigned char> Escape;
    bool Open = false; // a System Exclusive message waits for its F7
};

} // namespace MidiOut
