// The sequencer service's own settings, texts in the settings store's sub-key "Sequencer".
// Empty or absent means the default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The service's sub-key of the player's key.
inline constexpr char SequencerSettingsKeyPath[] = "software\\Quorvanstead\\SONAV\\Sequencer";

struct SequencerSettings {
    // The volume the built-in synthesiser starts at, and the highest, in percent of its own gain.
    static constexpr std::uint32_t DefaultVolume = 100;
    static constexpr std::uint32_t MaxVolume = 200;
    // The audio driver that plays nothing: the songs run in real time, heard nowhere.
    static constexpr char SilentDriver[] = "none";

    std::string SoundFont;   // path of the SoundFont file, as older versions kept it
    std::string AudioDriver; // a FluidSynth audio driver name
    std::string AudioDevice; // that driver's device; for "file", the file it writes
    // The SoundFonts stacked, the first on top: a preset it lacks comes from the next.
    std::vector<std::string> SoundFonts;
    std::uint32_t Volume = DefaultVolume; // percent of the synthesiser's own gain
    // The MIDI port the songs play through (an ALSA sequencer or JACK port, by the name the
    // system lists); empty for the built-in synthesiser.
    std::string MidiOut;

    // The SoundFonts to load, the first on top: the list, or else the one older versions kept;
    // empty for the default.
    std::vector<std::string> SoundFontStack() const;
    // The synthesiser's gain for Volume, given its gain at 100 %.
    float GainFor(float baseGain) const;

    // Reads the settings under keyPath; a key that cannot be read gives the defaults. A volume
    // over the highest is the highest.
    static SequencerSettings Read(std::string_view keyPath);
    // Writes them all under keyPath; the first SoundFont goes to "SoundFont" as well, so that
    // an older version finds the one on top. False when the store cannot be written.
    bool Write(std::string_view keyPath) const;
};
