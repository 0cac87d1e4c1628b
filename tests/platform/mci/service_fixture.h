// Tests of the FluidSynth service run on real FluidSynth, with the ALSA null device (no
// sound card needed, faster than real time), on songs the tests write.
#pragma once

#include "platform/mci/fluid_mci_service.h"
#include "platform/mci/sequencer_settings.h"
#include "platform/registry/registry_key.h"

#include "files.h"
#include "notice_recorder.h"
#include "render_meter.h"
#include "smf_builder.h"

#include <gtest/gtest.h>

#include <string>

inline constexpr std::int64_t SampleRate = 44100;

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteSettings("alsa", "null", "");
        // Each test starts from nothing, also when several run in one process.
        Service().Shutdown();
        // A test that holds the audio thread back with a RenderMeter must not see the output
        // stopped under it; the tests of the output's sleep set their own delay.
        Service().SetSleepDelay(600000);
    }

    static void WriteSettings(const std::string& driver, const std::string& device,
                              const std::string& soundFont) {
        RegistryKey key;
        ASSERT_TRUE(key.Open(SequencerSettingsKeyPath));
        key.WriteText("AudioDriver", driver);
        key.WriteText("AudioDevice", device);
        key.WriteText("SoundFont", soundFont);
        key.WriteText("MidiOut", "");
        ASSERT_TRUE(key.Close());
    }

    static FluidMciService& Service() { return FluidMciService::Instance(); }
    static bool Asleep() { return Service().OutputAsleep(); }

    // Reverb and chorus off, so that what the output holds is the notes themselves: with
    // them on, a stopped note leaves a tail that fades over a second.
    static void TurnOffEffects() {
        fluid_synth_reverb_on(Service().Engine().Synthesizer(), -1, 0);
        fluid_synth_chorus_on(Service().Engine().Synthesizer(), -1, 0);
    }

    std::string WriteSong(const std::string& name, const std::string& bytes) {
        const std::string path = Dir.File(name);
        WriteBytes(path, bytes);
        return path;
    }

    MciDeviceId OpenSong(const std::string& name, const std::string& bytes) {
        MciDeviceId id = 0;
        EXPECT_EQ(Service().Open("sequencer", WriteSong(name, bytes).c_str(), id), MCIERR_NONE);
        return id;
    }

    TempDir Dir;
};
