// The notes sounding at a MIDI port, per channel, read from the messages sent to it; and the
// messages that silence the port: a note-off for each sounding note, then on every channel the
// sustain pedal up, All Notes Off (CC123) and All Sound Off (CC120). The note-offs come first
// and one by one because some modules ignore CC123, and a held pedal would keep a released
// note sounding.
#pragma once

#include <bitset>
#include <span>
#include <vector>

namespace MidiOut {

class SoundingNotes {
public:
    static constexpr int Channels = 16;
    static constexpr int Keys = 128;

    // Reads one whole message as it goes to the port: a note-on sets its key, a note-off (or a
    // note-on of velocity 0) clears it; every other message leaves the table as it is.
    void Note(std::span<const unsigned char> message);
    bool Sounding(int channel, int key) const;
    int Count() const;
    // The messages that silence the port, in the order they are to be sent; the table is
    // empty afterwards.
    std::vector<std::vector<unsigned char>> AllOff();
    void Clear();

private:
    std::bitset<Channels * Keys> On;
};

} // namespace MidiOut
