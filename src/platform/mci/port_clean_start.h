// The clean start of a MIDI port between songs. A module's power-on state cannot be forced
// from here (the reset file's GS Reset or XG System On does that for the modules that take
// one), so every channel is set to what a song that sets nothing expects: controllers reset,
// pitch bend at its centre, program 0 of bank 0, volume 100, expression 127, pan 64 and a
// pitch-bend range of 2 semitones, after which the RPN is deselected so that a later Data
// Entry changes nothing by chance.
#pragma once

#include <vector>

namespace MidiOut {

std::vector<std::vector<unsigned char>> PortCleanStart();

} // namespace MidiOut
