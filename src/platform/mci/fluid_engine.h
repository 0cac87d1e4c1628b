// The process's one FluidSynth synthesiser and audio driver, with the SoundFont loaded once.
// Made piece by piece on first use and kept; a piece that failed is tried again next time.
//
// The audio driver calls back into us for every block (callback mode), and each block is
// rendered under RenderLock. The "file" driver is our own FileOutput, for the same reason, and
// so is the silent "none" (the same thread, writing nothing), which also clocks a MIDI port.
// Whatever must not meet the audio thread halfway (making and freeing players, stopping one and
// silencing the synth) is done holding the same lock, so the audio thread sees it whole, between
// two blocks.
#pragma once

#include "platform/mci/file_output.h"
#include "platform/mci/mci.h"
#include "platform/mci/pulse_output.h"
#include "platform/mci/sequencer_settings.h"

#include <fluidsynth.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class FluidEngine {
public:
    // Told after each block, on the audio thread, holding RenderLock.
    class RenderClient {
    public:
        virtual void Rendered() = 0;

    protected:
        ~RenderClient() = default;
    };

    // Sees every rendered block, on the audio thread, after RenderLock is let go.
    using RenderObserver = std::function<void(const float* left, const float* right, int frames)>;

    // The places searched for a SoundFont when the settings name none, in this order.
    static constexpr const char* DefaultSoundFonts[] = {
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    };

    // The silent output's block while a MIDI port plays.
    static constexpr int PortBlockFrames = 64;

    explicit FluidEngine(RenderClient* client);
    ~FluidEngine();
    FluidEngine(const FluidEngine&) = delete;
    FluidEngine& operator=(const FluidEngine&) = delete;

    // Makes whatever is still missing: the synthesiser, the SoundFont, the audio driver.
    // On an error detail names the SoundFont places searched or the file that failed.
    // After Sleep it starts the audio driver again, the one that opened before first.
    MciError Start(const SequencerSettings& settings, std::string& detail);
    bool Started() const { return Running.load(); }
    // Stops the audio driver and lets the sound device go; the synthesiser keeps its
    // SoundFont and its state, and Start brings the output back. Nothing renders meanwhile,
    // so the caller makes sure nothing plays and the output is quiet (QuietFrames).
    void Sleep();
    bool Asleep() const { return Sleeping.load(); }
    // The synthesiser's frames per second.
    double SampleRate() const;
    // How many frames the output has rendered since it last carried a sound.
    std::int64_t QuietFrames() const { return Frames.load() - LastSound.load(); }
    // Stops the audio thread and frees everything. The client's players must be gone.
    void Shutdown();

    fluid_synth_t* Synthesizer() const { return Synth; }
    // Takes RenderLock, for the UI thread. The audio thread steps aside for it between two blocks,
    // which matters for an output that never waits (the null device), where it would take
    // the lock straight back after every block.
    std::unique_lock<std::mutex> LockRender() {
        RenderLockWaiters.fetch_add(1);
        std::unique_lock<std::mutex> lock(RenderLock);
        RenderLockWaiters.fetch_sub(1);
        return lock;
    }

    // How many times a SoundFont was loaded since the engine was last shut down.
    int SoundFontLoads() const { return Loads; }
    // The audio driver that opened, empty before.
    const std::string& AudioDriverName() const { return DriverName; }

    // Called once, on the sound server's thread, when the sound server the output plays
    // through goes away; the UI thread then calls LoseOutput.
    void SetOutputLostHandler(std::function<void()> handler) { LostHandler = std::move(handler); }
    // UI thread, after the output was lost: lets it go as Sleep does, so that the next Start
    // opens it again (the server may be back by then).
    void LoseOutput();
    bool OutputLost() const { return SoundServer && SoundServer->Lost(); }
    // Drops the sound that was rendered but is not yet heard, where the output holds any (a
    // sound server's stream), so that a command is heard at once. Not holding RenderLock.
    void DropAhead();
    // How many frames the output holds rendered ahead of what is heard, at most.
    int AheadFrames() const;

    // For tests and measures: an observer of the output (none when empty). Waits for a call
    // under way to end before it answers.
    void SetRenderObserver(RenderObserver observer);

    // Sends FluidSynth's messages of every level to our log function, never to the terminal.
    static void RouteLog();
    // FluidSynth's last error or warning, for tests.
    static std::string LastLogMessage();

private:
    static constexpr int AlsaPeriodFrames = 256;
    static constexpr int AlsaPeriods = 4;

    MciError LoadSoundFont(const SequencerSettings& settings, std::string& detail);
    MciError OpenDriver(const SequencerSettings& settings);
    bool TryDriver(const std::string& name, const std::string& device);
    // The silent output ("none"): FileOutput's paced thread without a file.
    bool OpenSilent(int blockFrames);
    bool OpenSoundServer(const std::string& sink);
    static int Render(void* data, int len, int nfx, float* fx[], int nout, float* out[]);

    RenderClient* Client;
    fluid_settings_t* Settings = nullptr;
    fluid_synth_t* Synth = nullptr;
    fluid_audio_driver_t* Driver = nullptr;
    std::unique_ptr<FileOutput> File;         // the "file" driver, ours
    std::unique_ptr<PulseOutput> SoundServer; // the "pulseaudio" driver, ours
    std::function<void()> LostHandler;
    bool SoundFontLoaded = false;
    int Loads = 0;
    std::string DriverName;
    // Atomic: the engine may be started on a thread of its own (PrepareOutput) while the UI
    // thread looks at these two.
    std::atomic<bool> Running{false};       // the audio driver (or our file output) is rendering
    std::atomic<bool> Sleeping{false};      // stopped by Sleep, not yet started again
    std::atomic<std::int64_t> Frames{0};    // rendered since the engine was made
    std::atomic<std::int64_t> LastSound{0}; // Frames at the end of the last block with sound
    std::mutex RenderLock;
    std::atomic<int> RenderLockWaiters{0};
    std::mutex ObserverLock;
    RenderObserver Observer;
};
