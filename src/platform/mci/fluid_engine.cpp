#include "platform/mci/fluid_engine.h"

#include "platform/mci/fluid_library.h"
#include "platform/shell/regular_file.h"

#if SONAVERT_HAVE_ALSA
#include <alsa/asoundlib.h>

#include <QLibrary>
#endif

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::mutex& LogLock() {
    static std::mutex lock;
    return lock;
}

std::string& LastLog() {
    static std::string text;
    return text;
}

// FluidSynth's messages: errors and warnings are kept for tests, the rest dropped. Called
// from any thread, the audio thread too.
void LogSink(int level, const char* message, void*) {
    if (level > FLUID_WARN || message == nullptr)
        return;
    std::lock_guard<std::mutex> lock(LogLock());
    LastLog() = message;
}

#if SONAVERT_HAVE_ALSA
// The ALSA library, under FluidSynth's ALSA driver, prints its own errors to stderr unless
// given a handler; they go where FluidSynth's go.
void AlsaSink(const char*, int, const char*, int, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LogSink(FLUID_ERR, text, nullptr);
}
#endif

// The drivers tried when the settings name none: the desktop's sound server first, then the
// sound card, then whatever else this FluidSynth offers. "file" is no sound output.
std::vector<std::string> DriverOrder(fluid_settings_t* settings) {
    std::vector<std::string> order = {"pulseaudio", "alsa"};
    Fluid().settings_foreach_option(
        settings, "audio.driver", &order, [](void* data, const char*, const char* option) {
            auto& list = *static_cast<std::vector<std::string>*>(data);
            const std::string name = option;
            if (name != "file" && std::find(list.begin(), list.end(), name) == list.end())
                list.push_back(name);
        });
    return order;
}

} // namespace

FluidEngine::FluidEngine(RenderClient* client) : Client(client) {
    RouteLog();
}

FluidEngine::~FluidEngine() {
    Shutdown();
}

void FluidEngine::RouteLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            Fluid().set_log_function(level, LogSink, nullptr);
#if SONAVERT_HAVE_ALSA
        // Looked up, not linked: the ALSA library comes with FluidSynth, at the first song,
        // and the program's start need not map it.
        using SetHandler = int (*)(snd_lib_error_handler_t);
        QLibrary alsa(QStringLiteral("asound"), 2);
        if (const auto set =
                reinterpret_cast<SetHandler>(alsa.resolve("snd_lib_error_set_handler")))
            set(AlsaSink);
#endif
    });
}

std::string FluidEngine::LastLogMessage() {
    std::lock_guard<std::mutex> lock(LogLock());
    return LastLog();
}

MciError FluidEngine::Start(const SequencerSettings& settings, std::string& detail) {
    if (Settings == nullptr) {
        Settings = Fluid().new_settings();
        if (Settings == nullptr)
            return MCIERR_FAILURE;
        // GS and XG reset messages name device 16.
        Fluid().settings_setint(Settings, "synth.device-id", 16);
    }
    if (Synth == nullptr) {
        Synth = Fluid().new_synth(Settings);
        if (Synth == nullptr)
            return MCIERR_FAILURE;
        BaseGain = Fluid().synth_get_gain(Synth);
    }
    SetVolume(settings);
    // A MIDI port plays the songs: the synthesiser only clocks the player, and needs no sound.
    if (!Fonts.Loaded() && settings.MidiOut.empty()) {
        const MciError error =
            Fonts.Load(Synth, settings.SoundFontStack(),
                       {std::begin(DefaultSoundFonts), std::end(DefaultSoundFonts)}, detail);
        if (error != MCIERR_NONE)
            return error;
    }
    if (Running)
        return MCIERR_NONE;
    if (File) {
        File->Resume();
        Running = true;
    } else {
        Running = OpenDriver(settings) == MCIERR_NONE;
    }
    if (!Running)
        return MCIERR_NO_AUDIO_OUTPUT;
    Sleeping = false;
    return MCIERR_NONE;
}

double FluidEngine::SampleRate() const {
    double rate = 44100;
    if (Settings != nullptr)
        Fluid().settings_getnum(Settings, "synth.sample-rate", &rate);
    return rate;
}

void FluidEngine::Sleep() {
    // Deleting the driver ends its audio thread, which may be inside a block: never while
    // holding RenderLock.
    if (Driver != nullptr)
        Fluid().delete_audio_driver(Driver);
    Driver = nullptr;
    if (File)
        File->Suspend();
    // The stream leaves the server, which may then suspend its sink.
    SoundServer.reset();
    DropFade();
    Sleeping = Running.load();
    Running = false;
}

MciError FluidEngine::ChangeSoundFonts(const SequencerSettings& settings, std::string& detail) {
    if (Synth == nullptr || !Fonts.Loaded())
        return MCIERR_NONE;
    return Fonts.Replace(
        Synth, settings.SoundFontStack(),
        {std::begin(DefaultSoundFonts), std::end(DefaultSoundFonts)},
        [this] { return LockRender(); }, detail);
}

void FluidEngine::SetVolume(const SequencerSettings& settings) {
    if (Synth == nullptr)
        return;
    const float gain = settings.GainFor(BaseGain);
    // The synthesiser takes its own lock for this: the next block is rendered at the new gain.
    if (gain != Gain)
        Fluid().synth_set_gain(Synth, gain);
    Gain = gain;
}

void FluidEngine::ReleaseOutput() {
    Sleep();
    File.reset();
    Sleeping = false;
    DriverName.clear();
}

MciError FluidEngine::OpenDriver(const SequencerSettings& settings) {
    // While a port plays, the output is only the player's clock: silent, and in blocks as short
    // as the synthesiser's own (64 frames), so that an event leaves for the port within 1.5 ms
    // of its time; rendered ahead and sent at each block's time (FileOutput::PortClock).
    if (!settings.MidiOut.empty())
        return OpenSilent(PortBlockFrames) ? MCIERR_NONE : MCIERR_NO_AUDIO_OUTPUT;
    if (!settings.AudioDriver.empty())
        return TryDriver(settings.AudioDriver, settings.AudioDevice) ? MCIERR_NONE
                                                                     : MCIERR_NO_AUDIO_OUTPUT;
    // Waking up: the driver that worked before is the one to take again, without trying
    // those before it in the order.
    if (!DriverName.empty() && TryDriver(DriverName, settings.AudioDevice))
        return MCIERR_NONE;
    for (const std::string& name : DriverOrder(Settings)) {
        if (TryDriver(name, settings.AudioDevice))
            return MCIERR_NONE;
    }
    return MCIERR_NO_AUDIO_OUTPUT;
}

bool FluidEngine::OpenSilent(int blockFrames) {
    File = FileOutput::PortClock(static_cast<int>(SampleRate()), blockFrames, &FluidEngine::Render,
                                 &FluidEngine::Clocked, this);
    if (!File)
        return false;
    DriverName = "none";
    return true;
}

bool FluidEngine::TryDriver(const std::string& name, const std::string& device) {
    if (name == "pulseaudio")
        return OpenSoundServer(device);
    if (name == "none") {
        File = FileOutput::Quiet(static_cast<int>(SampleRate()), FileOutput::BlockFrames,
                                 &FluidEngine::Render, this);
        if (!File)
            return false;
        DriverName = name;
        return true;
    }
    if (name == "file") {
        char* defaultName = nullptr;
        std::string path = device;
        if (path.empty() &&
            Fluid().settings_dupstr(Settings, "audio.file.name", &defaultName) == FLUID_OK &&
            defaultName != nullptr)
            path = defaultName;
        Fluid().free(defaultName);
        double rate = 44100;
        Fluid().settings_getnum(Settings, "synth.sample-rate", &rate);
        File = FileOutput::Open(path, static_cast<int>(rate), FileOutput::BlockFrames,
                                &FluidEngine::Render, this);
        if (!File)
            return false;
        DriverName = name;
        return true;
    }
    if (Fluid().settings_setstr(Settings, "audio.driver", name.c_str()) != FLUID_OK)
        return false;
    if (!device.empty()) {
        const std::string setting =
            name == "file" ? std::string("audio.file.name") : "audio." + name + ".device";
        if (Fluid().settings_get_type(Settings, setting.c_str()) == FLUID_STR_TYPE)
            Fluid().settings_setstr(Settings, setting.c_str(), device.c_str());
        // The null device never waits, so its thread would spin; it must not do so at a
        // real-time priority that can starve the rest of the machine.
        Fluid().settings_setint(Settings, "audio.realtime-prio", device == "null" ? 0 : 60);
    }
    // A sound card's buffer of 1024 frames (23 ms, what a command waits at most) in four
    // periods: a wake-up every 256 frames, not FluidSynth's 64.
    Fluid().settings_setint(Settings, "audio.period-size", AlsaPeriodFrames);
    Fluid().settings_setint(Settings, "audio.periods", AlsaPeriods);
    Driver = Fluid().new_audio_driver2(Settings, &FluidEngine::Render, this);
    if (Driver == nullptr)
        return false;
    DriverName = name;
    return true;
}

bool FluidEngine::OpenSoundServer(const std::string& sink) {
    SoundServer =
        PulseOutput::Open(sink, static_cast<int>(SampleRate()), &FluidEngine::Render, this, [this] {
            if (LostHandler)
                LostHandler();
        });
    if (!SoundServer)
        return false;
    DriverName = "pulseaudio";
    return true;
}

void FluidEngine::LoseOutput() {
    if (!OutputLost())
        return;
    Sleep();
}

void FluidEngine::DropAhead() {
    if (File)
        DropFileAhead(false);
    if (SoundServer)
        SoundServer->DropAhead();
}

std::int64_t FluidEngine::DropFileAhead(bool fade) {
    std::chrono::steady_clock::time_point asked;
    {
        const std::lock_guard<std::mutex> lock(RenderLock);
        asked = ChangeAsked;
    }
    // Where the frames taken back began; the output renders on at once after, so it is read
    // as they are taken back.
    std::int64_t heard = -1;
    File->DropAhead(
        [this, fade, &heard](std::int64_t frames, const float* left, const float* right) {
            // The output's thread waits meanwhile: the frames taken back are never heard.
            const std::lock_guard<std::mutex> lock(RenderLock);
            // Rendered after the change the caller made last (a song started, stopped, moved):
            // they carry it already, in their place, and the synthesiser cannot render them again.
            if (RenderedChanges == Changes)
                return false;
            const std::int64_t end = Frames.load() - frames;
            Frames.store(end);
            heard = end;
            if (LastSound.load() > end)
                LastSound.store(end);
            // A fade played into those frames is heard again from the first of them.
            const auto played = static_cast<std::int64_t>(FadeMixed);
            if (played > 0 && FadeFrom + played > end)
                FadeMixed = static_cast<std::size_t>(std::max<std::int64_t>(end - FadeFrom, 0));
            if (fade && left != nullptr && right != nullptr)
                FadeTakenBack(frames, left, right);
            return true;
        },
        asked);
    FadedAhead = false;
    if (heard >= 0)
        return heard;
    // Nothing taken back: everything rendered is heard.
    const std::lock_guard<std::mutex> lock(RenderLock);
    return Frames.load();
}

int FluidEngine::AheadFrames() const {
    if (SoundServer)
        return SoundServer->BufferFrames();
    if (File)
        return FileOutput::BlockFrames;
    return Driver != nullptr ? AlsaPeriodFrames * AlsaPeriods : 0;
}

void FluidEngine::FadeOut(const std::function<void()>& stop) {
    if (Synth == nullptr)
        return;
    if (!Running) {
        if (stop)
            stop();
        Fluid().synth_all_sounds_off(Synth, -1);
        return;
    }
    // The next FadeSeconds of the synthesiser, rendered now and heard in place of its next
    // frames: the voices fade to nothing, the reverb and chorus they fed ring on as after any
    // note's end, and go on from there in the next block. The synthesiser renders in blocks of
    // its own and keeps what it rendered past the frames asked for, so the fade is rendered in
    // whole blocks and the voices are turned off after them; one block more is rendered for
    // its reverb and chorus alone, its voices dropped: were the synthesiser not at a block's
    // start before (a sound server asks for any count of frames), what it kept from before the
    // stop is in that block, and none of it comes after the fade.
    const auto fade = static_cast<std::size_t>(SampleRate() * FadeSeconds);
    const std::size_t body = (fade + SynthBlockFrames - 1) / SynthBlockFrames * SynthBlockFrames;
    const std::size_t kept = FadeMixed < FadeLeft.size() ? FadeLeft.size() - FadeMixed : 0;
    const std::size_t frames = std::max(body + SynthBlockFrames, kept);
    std::vector<float> left(frames, 0.0f), right(frames, 0.0f);
    std::vector<float> wetLeft(frames, 0.0f), wetRight(frames, 0.0f);
    const auto render = [&](std::size_t from, std::size_t count) {
        float* out[2] = {left.data() + from, right.data() + from};
        float* fx[2] = {wetLeft.data() + from, wetRight.data() + from};
        Fluid().synth_process(Synth, static_cast<int>(count), 2, fx, 2, out);
    };
    render(0, body);
    // A player's stop turns every sound off in its next tick: it comes after the fade.
    if (stop)
        stop();
    Fluid().synth_all_sounds_off(Synth, -1);
    render(body, frames - body);
    for (std::size_t i = 0; i < frames; ++i) {
        const double phase =
            3.14159265358979323846 * static_cast<double>(i + 1) / static_cast<double>(fade);
        const auto gain = i < fade ? static_cast<float>(0.5 * (1.0 + std::cos(phase))) : 0.0f;
        left[i] = left[i] * gain + wetLeft[i];
        right[i] = right[i] * gain + wetRight[i];
        // A fade not yet heard in full goes on under this one: it was of other voices.
        if (i < kept) {
            left[i] += FadeLeft[FadeMixed + i];
            right[i] += FadeRight[FadeMixed + i];
        }
    }
    FadeLeft = std::move(left);
    FadeRight = std::move(right);
    FadeMixed = 0;
    if (kept == 0) {
        FadeWetLeft.assign(wetLeft.begin(), wetLeft.begin() + static_cast<std::ptrdiff_t>(fade));
        FadeWetRight.assign(wetRight.begin(), wetRight.begin() + static_cast<std::ptrdiff_t>(fade));
    } else {
        FadeWetLeft.clear();
        FadeWetRight.clear();
    }
}

void FluidEngine::FadeTakenBack(std::int64_t frames, const float* left, const float* right) {
    const auto fade = static_cast<std::size_t>(SampleRate() * FadeSeconds);
    if (fade == 0 || frames < static_cast<std::int64_t>(fade))
        return;
    const auto gain = [fade](std::size_t i) {
        const double phase =
            3.14159265358979323846 * static_cast<double>(i + 1) / static_cast<double>(fade);
        return static_cast<float>(0.5 * (1.0 + std::cos(phase)));
    };
    if (FadeMixed == 0 && FadeLeft.size() >= fade) {
        // A pause: FadeOut's fade is of the voices as the synthesiser had them, ahead of what
        // was heard. Where a fade before it was still being heard, it stays as it is.
        if (FadeWetLeft.size() != fade || FadeWetRight.size() != fade)
            return;
        for (std::size_t i = 0; i < fade; ++i) {
            const float g = gain(i);
            FadeLeft[i] = left[i] * g + FadeWetLeft[i] * (1.0f - g);
            FadeRight[i] = right[i] * g + FadeWetRight[i] * (1.0f - g);
        }
        FadeWetLeft.clear();
        FadeWetRight.clear();
        return;
    }
    // A stop: the synthesiser was silenced at once; its reverb's tail comes in after the fade.
    FadeLeft.resize(fade);
    FadeRight.resize(fade);
    for (std::size_t i = 0; i < fade; ++i) {
        FadeLeft[i] = left[i] * gain(i);
        FadeRight[i] = right[i] * gain(i);
    }
    FadeMixed = 0;
    RiseFrames = static_cast<int>(fade);
    Risen = 0;
}

std::int64_t FluidEngine::FadeAhead(std::int64_t cutAt) {
    if (File) {
        // The fade, rendered at FadeOut, comes at the frame due now; what follows it until the
        // next song is the reverb's tail, which that song's Play does not wait behind.
        const std::int64_t heard = DropFileAhead(true);
        FadedAhead = true;
        return heard;
    }
    if (!SoundServer) {
        // A sound card's driver plays what it was given.
        const std::lock_guard<std::mutex> lock(RenderLock);
        return Frames.load();
    }
    const int frames = static_cast<int>(SampleRate() * FadeSeconds);
    // Called with the stream held still: the stream's own sound fades from just after what is
    // heard, and is silence after. So the fade rendered at FadeOut, which would come after
    // that silence, is not heard, and whatever the synthesiser still sounds (its reverb's
    // tail) comes in from nothing. What is ahead is now quiet: the next song's Play need not
    // wait behind it.
    std::int64_t rendered = Frames.load();
    const std::int64_t rewritten = SoundServer->FadeAhead(frames, [this, frames, cutAt, &rendered] {
        const std::lock_guard<std::mutex> lock(RenderLock);
        rendered = Frames.load();
        DropFade();
        // What the synthesiser rendered past the last frames it gave (up to a block, of the
        // voices as they were before they were turned off) is not to be heard either.
        std::vector<float> left(SynthBlockFrames), right(SynthBlockFrames);
        float* out[2] = {left.data(), right.data()};
        Fluid().synth_process(Synth, static_cast<int>(SynthBlockFrames), 2, out, 2, out);
        RiseFrames = frames;
        Risen = 0;
        LastSound.store(Frames.load() - AheadFrames());
        // What the stream was given since the stop is silence, not the song's sound.
        return cutAt >= 0 ? rendered - cutAt : std::int64_t{0};
    });
    // What was written again was the last rendered.
    return rendered - rewritten;
}

void FluidEngine::Rise(int len, int nout, float* out[]) {
    for (int i = 0; i < len && Risen < RiseFrames; ++i, ++Risen) {
        const double phase = 3.14159265358979323846 * static_cast<double>(Risen + 1) /
                             static_cast<double>(RiseFrames);
        const auto gain = static_cast<float>(0.5 * (1.0 - std::cos(phase)));
        for (int c = 0; c < nout; ++c) {
            if (out[c] != nullptr)
                out[c][i] *= gain;
        }
    }
}

void FluidEngine::DropFade() {
    FadeLeft.clear();
    FadeRight.clear();
    FadeWetLeft.clear();
    FadeWetRight.clear();
    FadeMixed = 0;
    RiseFrames = 0;
    Risen = 0;
    FadedAhead = false;
}

int FluidEngine::PlayFade(int len, int nout, float* out[]) {
    if (FadeMixed >= FadeLeft.size() || nout != 2 || out[0] == nullptr || out[1] == nullptr)
        return 0;
    const std::size_t count =
        std::min(static_cast<std::size_t>(std::max(len, 0)), FadeLeft.size() - FadeMixed);
    if (FadeMixed == 0)
        FadeFrom = Frames.load();
    std::copy_n(FadeLeft.begin() + static_cast<std::ptrdiff_t>(FadeMixed), count, out[0]);
    std::copy_n(FadeRight.begin() + static_cast<std::ptrdiff_t>(FadeMixed), count, out[1]);
    FadeMixed += count;
    return static_cast<int>(count);
}

std::unique_lock<std::mutex> FluidEngine::LockForAudio() {
    for (int i = 0; i < 100 && RenderLockWaiters.load() > 0; ++i)
        std::this_thread::yield();
    return std::unique_lock<std::mutex>(RenderLock);
}

FileOutput::ClockPlan FluidEngine::Clocked(void* data, FileOutput::Clock::time_point now) {
    auto* self = static_cast<FluidEngine*>(data);
    const auto lock = self->LockForAudio();
    return self->Client != nullptr ? self->Client->Clocked(now) : FileOutput::ClockPlan{};
}

FileOutput::Clock::time_point FluidEngine::BlockDue() const {
    return InRender && File ? File->BlockDue() : FileOutput::Clock::now();
}

void FluidEngine::WakeClock() {
    if (File)
        File->Poke();
}

int FluidEngine::Render(void* data, int len, int, float*[], int nout, float* out[]) {
    auto* self = static_cast<FluidEngine*>(data);
    for (int i = 0; i < nout; ++i) {
        if (out[i] != nullptr)
            std::fill_n(out[i], len, 0.0f);
    }
    int result = FLUID_OK;
    std::int64_t frames = 0;
    {
        const auto lock = self->LockForAudio();
        self->InRender = true;
        // Reverb and chorus are mixed into the two outputs.
        // What a fade rendered ahead holds comes first; the synthesiser goes on after it.
        const int faded = self->PlayFade(len, nout, out);
        float* rest[2] = {nullptr, nullptr};
        for (int i = 0; i < nout && i < 2; ++i)
            rest[i] = out[i] != nullptr ? out[i] + faded : nullptr;
        float** to = faded > 0 ? rest : out;
        if (faded < len)
            result = Fluid().synth_process(self->Synth, len - faded, nout, to, nout, to);
        // What the synthesiser sounds after a fade that took the place of its own may rise.
        self->Rise(len - faded, faded > 0 ? std::min(nout, 2) : nout, to);
        self->RenderedChanges = self->Changes;
        if (self->Client != nullptr)
            self->Client->Rendered();
        self->InRender = false;
        // Counted before the lock is let go: a change made next (a pause) knows what was
        // rendered before it.
        frames = self->Frames.fetch_add(len) + len;
    }
    // Below the smallest step of 16-bit samples, a block is silence.
    constexpr float audible = 1.0f / 65536;
    bool sound = false;
    for (int i = 0; i < nout && !sound; ++i) {
        if (out[i] != nullptr)
            sound = std::any_of(out[i], out[i] + len,
                                [](float sample) { return std::fabs(sample) >= audible; });
    }
    if (sound)
        self->LastSound.store(frames);
    std::lock_guard<std::mutex> lock(self->ObserverLock);
    if (self->Observer && nout >= 2)
        self->Observer(out[0], out[1], len);
    return result;
}

void FluidEngine::SetRenderObserver(RenderObserver observer) {
    std::lock_guard<std::mutex> lock(ObserverLock);
    Observer = std::move(observer);
}

void FluidEngine::Shutdown() {
    // The driver first: deleting it ends the audio thread, after which nothing renders.
    if (Driver != nullptr)
        Fluid().delete_audio_driver(Driver);
    Driver = nullptr;
    // Stopped before it is let go: a port's clock asks its output for the block's time while
    // it renders, and reset() clears the pointer before the thread is joined.
    if (File)
        File->Suspend();
    File.reset();
    SoundServer.reset();
    DropFade();
    Running = false;
    Sleeping = false;
    if (Synth != nullptr)
        Fluid().delete_synth(Synth);
    Synth = nullptr;
    Fonts.Forget();
    Gain = -1.0f;
    if (Settings != nullptr)
        Fluid().delete_settings(Settings);
    Settings = nullptr;
    DriverName.clear();
}
