/*
 * Builds fourteen short messages for each of the 16 channels, 224 in all, in an order that matters
 * within a channel.
 */
#include "platform/mci/port_clean_start.h"

namespace MidiOut {

std::vector<std::vector<unsigned char>> PortCleanStart() {
    std::vector<std::vector<unsigned char>> out;
    for (int channel = 0; channel < 16; ++channel) {
        const auto cc = static_cast<unsigned char>(0xB0 | channel);
        // Comes first, so that it cannot undo the values set after it.
        out.push_back({cc, 0x79, 0x00}); // reset controllers
        out.push_back({static_cast<unsigned char>(0xE0 | channel), 0x00, 0x40}); // bend centre
        // The bank goes before the program, because a bank select takes effect only with the
        // program change that follows.
        out.push_back({cc, 0x00, 0x00});                                         // bank select MSB
        out.push_back({cc, 0x20, 0x00});                                         // bank select LSB
        out.push_back({static_cast<unsigned char>(0xC0 | channel), 0x00});       // program 0
        out.push_back({cc, 0x07, 100});                                          // volume
        out.push_back({cc, 0x0B, 127});                                          // expression
        out.push_back({cc, 0x0A, 64});                                           // pan
        // Data Entry acts on the parameter selected last, so the selection must come before the
        // two values.
        out.push_back({cc, 0x65, 0x00}); // RPN 0: bend range
        out.push_back({cc, 0x64, 0x00});
        out.push_back({cc, 0x06, 0x02}); // 2 semitones
        out.push_back({cc, 0x26, 0x00}); // 0 cents
        out.push_back({cc, 0x65, 0x7F}); // RPN null
        out.push_back({cc, 0x64, 0x7F});
    }
    return out;
}

} // namespace MidiOut
