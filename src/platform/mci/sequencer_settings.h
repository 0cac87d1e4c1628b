// The sequencer service's own settings, texts in the settings store's sub-key "Sequencer".
// Empty or absent means the default.
#pragma once

#include <string>
#include <string_view>

// The service's sub-key of the player's key.
inline constexpr char SequencerSettingsKeyPath[] = "software\\Quorvanstead\\SONAV\\Sequencer";

struct SequencerSettings {
    std::string SoundFont;   // path of the SoundFont file
    std::string AudioDriver; // a FluidSynth audio driver name
    std::string AudioDevice; // that driver's device; for "file", the file it writes
    // The MIDI port the songs play through (an ALSA sequencer or JACK port, by the name the
    // system lists); empty for the built-in synthesiser.
    std::string MidiOut;

    // Reads the settings under keyPath; a key that cannot be read gives the defaults.
    static SequencerSettings Read(std::string_view keyPath);
};
