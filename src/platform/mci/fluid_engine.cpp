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
    }
    // A MIDI port plays the songs: the synthesiser only clocks the player, and needs no sound.
    if (!SoundFontLoaded && settings.MidiOut.empty()) {
        const MciError error = LoadSoundFont(settings, detail);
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
    Sleeping = Running.load();
    Running = false;
}

MciError FluidEngine::LoadSoundFont(const SequencerSettings& settings, std::string& detail) {
    std::vector<std::string> candidates;
    if (!settings.SoundFont.empty())
        candidates.push_back(settings.SoundFont);
    else
        candidates.assign(std::begin(DefaultSoundFonts), std::end(DefaultSoundFonts));
    std::string failed;
    for (const std::string& path : candidates) {
        if (!IsRegularFile(path.c_str())) // a pipe or a device is no SoundFont
            continue;
        if (Fluid().synth_sfload(Synth, path.c_str(), 1) != FLUID_FAILED) {
            SoundFontLoaded = true;
            ++Loads;
            return MCIERR_NONE;
        }
        failed = path;
    }
    if (!failed.empty()) {
        detail = failed;
        return MCIERR_BAD_SOUNDFONT;
    }
    detail.clear();
    for (const std::string& path : candidates) {
        if (!detail.empty())
            detail += ", ";
        detail += path;
    }
    return MCIERR_NO_SOUNDFONT;
}

MciError FluidEngine::OpenDriver(const SequencerSettings& settings) {
    // While a port plays, the output is only the player's clock: silent, and in blocks as short
    // as the synthesiser's own (64 frames), so that an event leaves for the port within 1.5 ms
    // of its time.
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
    File =
        FileOutput::Silent(static_cast<int>(SampleRate()), blockFrames, &FluidEngine::Render, this);
    if (!File)
        return false;
    DriverName = "none";
    return true;
}

bool FluidEngine::TryDriver(const std::string& name, const std::string& device) {
    if (name == "pulseaudio")
        return OpenSoundServer(device);
    if (name == "none")
        return OpenSilent(FileOutput::BlockFrames);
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
    if (SoundServer)
        SoundServer->DropAhead();
}

int FluidEngine::AheadFrames() const {
    if (SoundServer)
        return SoundServer->BufferFrames();
    if (File)
        return FileOutput::BlockFrames;
    return Driver != nullptr ? AlsaPeriodFrames * AlsaPeriods : 0;
}

int FluidEngine::Render(void* data, int len, int, float*[], int nout, float* out[]) {
    auto* self = static_cast<FluidEngine*>(data);
    for (int i = 0; i < nout; ++i) {
        if (out[i] != nullptr)
            std::fill_n(out[i], len, 0.0f);
    }
    int result = FLUID_OK;
    for (int i = 0; i < 100 && self->RenderLockWaiters.load() > 0; ++i)
        std::this_thread::yield();
    {
        std::lock_guard<std::mutex> lock(self->RenderLock);
        // Reverb and chorus are mixed into the two outputs.
        result = Fluid().synth_process(self->Synth, len, nout, out, nout, out);
        if (self->Client != nullptr)
            self->Client->Rendered();
    }
    // Below the smallest step of 16-bit samples, a block is silence.
    constexpr float audible = 1.0f / 65536;
    bool sound = false;
    for (int i = 0; i < nout && !sound; ++i) {
        if (out[i] != nullptr)
            sound = std::any_of(out[i], out[i] + len,
                                [](float sample) { return std::fabs(sample) >= audible; });
    }
    const std::int64_t frames = self->Frames.fetch_add(len) + len;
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
    File.reset();
    SoundServer.reset();
    Running = false;
    Sleeping = false;
    if (Synth != nullptr)
        Fluid().delete_synth(Synth);
    Synth = nullptr;
    SoundFontLoaded = false;
    Loads = 0;
    if (Settings != nullptr)
        Fluid().delete_settings(Settings);
    Settings = nullptr;
    DriverName.clear();
}
