// The sequencer service's settings for a benchmark: ALSA's null device, which needs no sound
// card and runs faster than real time, and the benchmarks' SoundFont.
#pragma once

#include "bench_support.h"

#include "platform/mci/sequencer_settings.h"
#include "platform/registry/registry_key.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace Bench {

// Writes the settings into the store that XDG_CONFIG_HOME names now.
inline void UseNullOutput() {
    RegistryKey key;
    key.Open(SequencerSettingsKeyPath);
    key.WriteText("AudioDriver", "alsa");
    key.WriteText("AudioDevice", "null");
    key.WriteText("SoundFont", SoundFont);
    key.Close();
}

// A settings store of the benchmark's own in a new temporary folder, answered, with the null
// output in it.
inline std::string SettleOnNullOutput() {
    char home[] = "/tmp/sonavert-bench-XXXXXX";
    if (::mkdtemp(home) == nullptr)
        std::exit(1);
    ::setenv("XDG_CONFIG_HOME", home, 1);
    UseNullOutput();
    return home;
}

} // namespace Bench
