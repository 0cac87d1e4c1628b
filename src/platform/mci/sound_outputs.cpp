/*
 * Gathers the names a user can choose for sound output by asking the libraries at each call,
 * through a temporary FluidSynth settings object and one short-lived RtMidi client per backend.
 */
#include "platform/mci/sound_outputs.h"

#include "platform/mci/fluid_library.h"
#include "platform/mci/rtmidi_port.h"

#include <algorithm>

namespace SoundOutputs {

std::vector<std::string> AudioDrivers() {
    std::vector<std::string> names;
    fluid_settings_t* settings = Fluid().new_settings();
    if (settings == nullptr)
        return names;
    Fluid().settings_foreach_option(
        settings, "audio.driver", &names, [](void* data, const char*, const char* option) {
            static_cast<std::vector<std::string>*>(data)->push_back(option);
        });
    Fluid().delete_settings(settings);
    return names;
}

std::vector<std::string> MidiPorts() {
    std::vector<std::string> names;
    for (MidiOut::Backend backend : {MidiOut::Backend::Alsa, MidiOut::Backend::Jack}) {
        MidiOut::RtMidiPort port(backend, "Sonavert");
        for (const std::string& name : port.Ports()) {
            // ALSA is asked first, so a name that both systems list keeps its place among the ALSA
            // ports.
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
    }
    return names;
}

} // namespace SoundOutputs
