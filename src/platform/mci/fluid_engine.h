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
#include "platform/mci/soundfont_stack.h"

#include <fluidsynth.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FluidEngine {
public:
    // Told after each block, on the audio thread, holding RenderLock.
    class RenderClient {
    public:
        virtual void Rendered() = 0;
        // While a MIDI port plays: at each wake of its clock, on the audio thread, holding
        // RenderLock (see FileOutput::PortClock).
        virtual FileOutput::ClockPlan Clocked(FileOutput::Clock::time_point /*now*/) { return {}; }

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

    // FluidSynth renders in blocks of this many frames (FLUID_BUFSIZE).
    static constexpr std::size_t SynthBlockFrames = 64;
    // The silent output's block while a MIDI port plays.
    static constexpr int PortBlockFrames = 64;
    // Holding RenderLock: inside a block's render, the time the block is due at (a port's
    // clock renders ahead); else now.
    FileOutput::Clock::time_point BlockDue() const;
    // Holding RenderLock, inside a block's render: the port's clock is catching up after a late
    // wake, and the next block is due already.
    bool CatchingUp() const { return InRender && File && File->CatchingUp(); }
    // Holding RenderLock: whether this is the audio thread, inside a block's render.
    bool Rendering() const { return InRender; }
    // Holding RenderLock, or not: a MIDI port's clock sees its client at once.
    void WakeClock();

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
        const auto asked = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(RenderLock);
        ChangeAsked = asked;
        RenderLockWaiters.fetch_sub(1);
        ++Changes;
        return lock;
    }

    // How many times a SoundFont file was read since the engine was last shut down.
    int SoundFontLoads() const { return Fonts.Loads(); }
    // The SoundFont files loaded, the first on top; empty before the first start.
    const std::vector<std::string>& SoundFonts() const { return Fonts.Paths(); }
    // UI thread: puts the stack settings name in place of the one loaded, while songs play
    // on (SoundFontStack). Before the first start there is nothing to change: Start loads
    // them. On an error the old stack stays and detail names the file that failed.
    MciError ChangeSoundFonts(const SequencerSettings& settings, std::string& detail);
    // The synthesiser's gain for settings' Volume, at once; kept for a synthesiser not yet made.
    void SetVolume(const SequencerSettings& settings);
    // Lets the audio output go for good, as Sleep does, and forgets the driver that opened:
    // the next Start opens the one settings then name.
    void ReleaseOutput();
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
    // sound server's stream, the file and "none" outputs' block), so that a command is heard
    // at once. Not holding RenderLock.
    void DropAhead();
    // How many frames the output holds rendered ahead of what is heard, at most.
    int AheadFrames() const;
    // Whether what the output holds ahead is no song's sound, so that a Play may drop it: it
    // has been quiet for as long, or it is what a command's fade left (FadeAhead).
    bool AheadIsQuiet() const { return FadedAhead || QuietFrames() >= AheadFrames(); }

    // How long a pause or a stop takes to fade out: a cut at once is a click.
    static constexpr double FadeSeconds = 0.005;
    // Holding RenderLock: every voice stops now, yet is heard fading out over FadeSeconds:
    // what the synthesiser would have sounded next is rendered here, faded, and heard in
    // place of the output's next frames (a sound server's stream: see FadeAhead). stop is
    // called once the fade is rendered, to stop what plays (a player turns every sound off
    // as it stops, so it goes on through the fade).
    void FadeOut(const std::function<void()>& stop = {});
    // The frames FadeOut puts before whatever the synthesiser sounds next: the fade in whole
    // blocks of the synthesiser's, and one more of the reverb and chorus alone.
    int FadeLength() const {
        const int block = static_cast<int>(SynthBlockFrames);
        return (static_cast<int>(SampleRate() * FadeSeconds) + block - 1) / block * block + block;
    }
    // Not holding RenderLock, after FadeOut: the sound the output holds ahead of what is heard
    // (a sound server's stream) fades out at once instead of playing on; the file and "none"
    // outputs take back what they rendered ahead, and the fade follows the frame due now.
    // Answers where what is heard now ends, counted as RenderedFrames counts: what was
    // rendered from there on before the call is never heard. cutAt, after a stop that
    // silenced the synthesiser at once: RenderedFrames at that stop, where the sound ends in
    // what was rendered (the fade comes before it).
    std::int64_t FadeAhead(std::int64_t cutAt = -1);
    // Holding RenderLock: the frames rendered since the engine was made.
    std::int64_t RenderedFrames() const { return Frames.load(); }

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

    MciError OpenDriver(const SequencerSettings& settings);
    bool TryDriver(const std::string& name, const std::string& device);
    // The MIDI port's clock: FileOutput's silent thread in blocks of blockFrames.
    bool OpenSilent(int blockFrames);
    bool OpenSoundServer(const std::string& sink);
    // The file or "none" output takes back what it rendered ahead before the caller's last
    // change: the frames count again from the frame due now, and a fade played into the
    // frames taken back plays again. With fade (a command that stops the sound), what is
    // heard fades out from the sound taken back (FadeTakenBack). Answers the frames rendered
    // after that.
    std::int64_t DropFileAhead(bool fade);
    // Holding RenderLock, as the file or "none" output takes back frames whose sound it holds:
    // the sound heard next, in their place, is theirs fading out, so that it follows on from
    // the frame before with no step. Into the fade FadeOut rendered (a pause), the
    // synthesiser's reverb and chorus come in as it goes; after a stop, which rendered none,
    // what the synthesiser sounds after it rises from silence.
    void FadeTakenBack(std::int64_t frames, const float* left, const float* right);
    // In Render, holding RenderLock: the block begins with what is left of the fade; answers
    // how many of its frames that is.
    int PlayFade(int len, int nout, float* out[]);
    // Nothing renders, or the stream's own fade takes the place of this one: the fade not yet
    // heard is not to be heard.
    void DropFade();
    // In Render, holding RenderLock: the first frames after the stream's fade come in from
    // silence.
    void Rise(int len, int nout, float* out[]);
    static int Render(void* data, int len, int nfx, float* fx[], int nout, float* out[]);
    static FileOutput::ClockPlan Clocked(void* data, FileOutput::Clock::time_point now);
    // Takes RenderLock on the audio thread, stepping aside first for a waiting UI thread.
    std::unique_lock<std::mutex> LockForAudio();

    RenderClient* Client;
    fluid_settings_t* Settings = nullptr;
    fluid_synth_t* Synth = nullptr;
    fluid_audio_driver_t* Driver = nullptr;
    std::unique_ptr<FileOutput> File;         // the "file" driver, ours
    std::unique_ptr<PulseOutput> SoundServer; // the "pulseaudio" driver, ours
    std::function<void()> LostHandler;
    SoundFontStack Fonts;
    // The synthesiser's own gain, what a volume of 100 % is; the volume's gain.
    float BaseGain = 0.0f;
    float Gain = -1.0f; // none set yet
    std::string DriverName;
    // Atomic: the engine may be started on a thread of its own (PrepareOutput) while the UI
    // thread looks at these two.
    std::atomic<bool> Running{false};       // the audio driver (or our file output) is rendering
    std::atomic<bool> Sleeping{false};      // stopped by Sleep, not yet started again
    std::atomic<std::int64_t> Frames{0};    // rendered since the engine was made
    std::atomic<std::int64_t> LastSound{0}; // Frames at the end of the last block with sound
    std::mutex RenderLock;
    std::atomic<int> RenderLockWaiters{0};
    bool InRender = false; // under RenderLock
    std::mutex ObserverLock;
    RenderObserver Observer;
    // The fade of the sound stopped last (FadeOut), and how much of it was mixed; under
    // RenderLock.
    std::vector<float> FadeLeft, FadeRight;
    std::size_t FadeMixed = 0;
    // Of the fade FadeOut rendered last, not yet heard: its first FadeSeconds of reverb and
    // chorus alone, for FadeTakenBack (empty where a fade before it was still being heard, as
    // that one is in the frames taken back). Under RenderLock.
    std::vector<float> FadeWetLeft, FadeWetRight;
    std::int64_t FadeFrom = 0; // Frames where the fade began to be played
    // FadeAhead took back what the file or "none" output had ahead; until the next drop,
    // what it holds ahead is the fade and the reverb's tail. Set on the UI thread; DropFade
    // may clear it on a sound server's.
    std::atomic<bool> FadedAhead{false};
    // Under RenderLock: how many times the UI thread took it (LockRender) to change what
    // plays, and that count as the last block was rendered.
    std::uint64_t Changes = 0;
    std::uint64_t RenderedChanges = 0;
    // When the last change asked for RenderLock: a command is placed in the file or "none"
    // output at that time, whatever it waited for the lock. Under RenderLock.
    std::chrono::steady_clock::time_point ChangeAsked;
    int RiseFrames = 0; // after FadeAhead: the frames that come in from silence, and how many
    int Risen = 0;      // of them were rendered
};
