// The sequencer service as the benchmarks drive it: its one instance, a song opened (or the run
// ended), the output settings written for its next start, the event loop run for a while.
#pragma once

#include "bench_support.h"

#include "platform/mci/fluid_mci_service.h"
#include "platform/mci/sequencer_settings.h"
#include "platform/registry/registry_key.h"

#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Bench {

inline FluidMciService& Service() {
    return FluidMciService::Instance();
}

// Opens the song at path; a song that does not open ends the run, which would measure nothing.
inline MciDeviceId Open(const std::string& path) {
    MciDeviceId id = 0;
    if (Service().Open("sequencer", path.c_str(), id) != MCIERR_NONE) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(1);
    }
    return id;
}

// Writes the audio driver and device (both empty: the desktop's order), the benchmarks'
// SoundFont and the MIDI port (empty: none), and shuts the service down, so that its next open
// starts it on them.
inline void Settings(const std::string& driver, const std::string& device,
                     const std::string& midiOut = "") {
    RegistryKey key;
    key.Open(SequencerSettingsKeyPath);
    key.WriteText("AudioDriver", driver);
    key.WriteText("AudioDevice", device);
    key.WriteText("SoundFont", SoundFont);
    key.WriteText("MidiOut", midiOut);
    key.Close();
    Service().Shutdown();
}

// Runs the event loop for ms: notices come in, the service's timers run.
inline void Idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace Bench
