/*
 * Fills a settings object from text values under one registry key; a key that does not open leaves
 * the object at its defaults.
 */
#include "platform/mci/sequencer_settings.h"

#include "platform/registry/registry_key.h"

SequencerSettings SequencerSettings::Read(std::string_view keyPath) {
    SequencerSettings settings;
    RegistryKey key;
    if (!key.Open(keyPath))
        return settings;
    key.ReadText("SoundFont", settings.SoundFont);
    key.ReadText("AudioDriver", settings.AudioDriver);
    key.ReadText("AudioDevice", settings.AudioDevice);
    key.ReadText("MidiOut", settings.MidiOut);
    return settings;
}
