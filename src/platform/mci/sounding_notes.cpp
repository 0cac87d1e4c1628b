/*
 * Keeps one bit per channel and key: Note updates the bits from outgoing messages, and AllOff
 * turns them into note-offs and empties the table.
 */
#include "platform/mci/sounding_notes.h"

namespace MidiOut {

namespace {
constexpr unsigned char Sustain = 0x40;
constexpr unsigned char AllSoundOff = 0x78;
constexpr unsigned char AllNotesOff = 0x7B;
} // namespace

void SoundingNotes::Note(std::span<const unsigned char> message) {
    // A program change, for one, has no third byte to read.
    if (message.size() < 3)
        return;
    const unsigned kind = message[0] & 0xF0u;
    const int channel = message[0] & 0x0F;
    const int key = message[1] & 0x7F;
    // 0x93 0x3C 0x64 sets bit 3 * 128 + 60 = 444; with velocity 0 it clears that bit. Repeated
    // note-ons share one bit, so a single note-off clears them.
    if (kind == 0x90 && message[2] != 0)
        On.set(static_cast<std::size_t>(channel * Keys + key));
    else if (kind == 0x80 || kind == 0x90)
        On.reset(static_cast<std::size_t>(channel * Keys + key));
}

bool SoundingNotes::Sounding(int channel, int key) const {
    // Without the key check, key 128 on channel 0 would answer for key 0 of channel 1.
    if (channel < 0 || channel >= Channels || key < 0 || key >= Keys)
        return false;
    return On.test(static_cast<std::size_t>(channel * Keys + key));
}

int SoundingNotes::Count() const {
    return static_cast<int>(On.count());
}

std::vector<std::vector<unsigned char>> SoundingNotes::AllOff() {
    std::vector<std::vector<unsigned char>> out;
    out.reserve(On.count() + Channels * 3);
    for (int channel = 0; channel < Channels; ++channel)
        for (int key = 0; key < Keys; ++key)
            if (Sounding(channel, key))
                out.push_back({static_cast<unsigned char>(0x80 | channel),
                               static_cast<unsigned char>(key), 0x40});
    for (int channel = 0; channel < Channels; ++channel) {
        const auto status = static_cast<unsigned char>(0xB0 | channel);
        out.push_back({status, Sustain, 0});
        out.push_back({status, AllNotesOff, 0});
        out.push_back({status, AllSoundOff, 0});
    }
    // Cleared last, since the first loop reads the bits through Sounding.
    Clear();
    return out;
}

void SoundingNotes::Clear() {
    On.reset();
}

} // namespace MidiOut
