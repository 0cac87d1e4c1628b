// What the sound can go to, for the settings sheet to offer: the audio drivers of this
// FluidSynth, and the MIDI ports that can be opened now.
#pragma once

#include <string>
#include <vector>

namespace SoundOutputs {

// FluidSynth's audio drivers, by the names the settings keep, in FluidSynth's order; empty
// without the library.
std::vector<std::string> AudioDrivers();
// The MIDI ports of the ALSA sequencer, then those of the JACK server, each once. A MIDI
// system that cannot be reached (no ALSA sequencer, no JACK server) has no ports: that is no
// error here.
std::vector<std::string> MidiPorts();

} // namespace SoundOutputs
