// The "pulseaudio" audio output: the synthesiser's sound as a playback stream of a sound
// server (PulseAudio, or PipeWire's PulseAudio service), our own rather than FluidSynth's
// driver, so that
//  - a server that goes away is seen at once (the stream fails) and told, instead of an audio
//    thread that ends without a word and a song that never ends;
//  - a server that stops answering never holds the UI thread: nothing here waits on the server
//    but the connection at open, and that for ConnectTimeout at most;
//  - the server asks for sound in requests of RequestSeconds, rendered in one go, which costs
//    a fraction of a sound card's 64-frame periods; what was rendered ahead (BufferSeconds at
//    most) is dropped when the user pauses, stops or skips (DropAhead), so the command is
//    heard at once all the same;
//  - a pause or a stop fades out: what the server holds ahead is written again, from a little
//    after what is being heard, as a short fade to silence (FadeAhead), so the sound neither
//    runs on for the buffer's length nor stops with a click.
//
// The stream is rendered by the client library's own thread (the server's requests), each
// block through the engine's renderer, which takes the render lock: never call DropAhead or
// destroy an output while holding that lock.
#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class PulseOutput {
public:
    // The engine's block renderer, in the shape of FluidSynth's audio callback.
    using RenderFunction = int (*)(void* data, int len, int nfx, float* fx[], int nout,
                                   float* out[]);

    // The sound the server holds for us: the latency of a command that drops nothing.
    static constexpr double BufferSeconds = 0.100;
    // How much the server asks for at a time.
    static constexpr double RequestSeconds = 0.025;
    // The longest wait for a server to take the connection and the stream.
    static constexpr std::chrono::milliseconds ConnectTimeout{1500};
    // The longest wait for the server's timing report at a command (a server that hangs
    // leaves the library's estimate from the last one).
    static constexpr std::chrono::milliseconds TimingTimeout{20};
    // How far after the sound estimated to be heard a fade starts: the estimate is the
    // library's, between two of the server's timing reports, and a server takes its sound
    // in blocks; what it took already can no longer be written again.
    static constexpr double SafetySeconds = 0.025;

    // Connects to the desktop's sound server (PULSE_SERVER, or the user's own) and plays on
    // sink (the server's default when empty). Null when there is no server, it does not answer
    // in time, or the client library is missing. lost is called once, on the library's
    // thread, when the server goes away or the stream fails after that.
    static std::unique_ptr<PulseOutput> Open(const std::string& sink, int sampleRate,
                                             RenderFunction render, void* data,
                                             std::function<void()> lost);
    // Leaves the server: the stream is gone from it at once.
    ~PulseOutput();
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    // Drops the sound rendered but not yet heard; the server asks for it again at once,
    // and it is rendered anew from the synthesiser as it is now. After FadeAhead the sound
    // from the fade's start on is rendered anew (here, on the caller's thread) and the fade
    // mixed into it: the next song comes in as the last one fades out.
    void DropAhead();
    // Writes what the server holds ahead again, from SafetySeconds after the sound being heard,
    // as that same sound fading out over fadeFrames and then silence. quiet is called first,
    // with the stream held still (no request rendered meanwhile), to make what the renderer
    // gives next follow on from silence; it answers how many of the last frames written came
    // after the sound was cut (a request rendered between a stop and this call is silence),
    // and the fade then ends where they begin, inside the safety margin if it must. Answers how
    // many frames were written again: the sound rendered that will not be heard.
    std::int64_t FadeAhead(int fadeFrames, const std::function<std::int64_t()>& quiet);
    // How many of the frames written last FadeAhead writes again (Back), of written that it
    // still holds: those from safety after the unread ones begin, and where the last cut frames
    // came after the sound was cut, at least those and the fade before them, never more than
    // the server has not taken. At most zero: none. And how long the fade at their start is:
    // fade, or shorter where fewer frames of sound are left before the cut, so that it ends
    // where the sound was cut and never runs on into the silence (a cut halfway down).
    struct FadeSpan {
        std::int64_t Back = 0;
        std::int64_t Fade = 0;
    };
    static FadeSpan FramesToFade(std::int64_t unread, std::int64_t safety, std::int64_t written,
                                 std::int64_t cut, std::int64_t fade);
    // The server went away or the stream failed.
    bool Lost() const { return Failed.load(); }
    // How many frames BufferSeconds are at this output's rate.
    int BufferFrames() const { return static_cast<int>(SampleRate * BufferSeconds); }

private:
    PulseOutput(int sampleRate, RenderFunction render, void* data, std::function<void()> lost);
    bool Connect(const std::string& sink);
    // Waits, holding the main loop's lock, until ready() or failed() holds or the time is up.
    template <typename Ready, typename Failed>
    bool WaitFor(Ready ready, Failed failed, std::chrono::milliseconds timeout = ConnectTimeout);
    // Under the main loop's lock: asks the server where it is playing and waits for the
    // answer, TimingTimeout at most, so that the latency read next is not an estimate from a
    // report up to a few seconds old. The request callback may run meanwhile.
    void RefreshTiming();
    void Fail();
    void WriteRequested(std::size_t bytes);
    // Renders frames (BlockFrames at most) into samples, interleaved.
    void RenderInto(float* samples, int frames);
    // Keeps interleaved frames in History, the first at stream position at.
    void Remember(const float* samples, std::int64_t frames, std::int64_t at);
    // Writes interleaved frames in place of the last as many written.
    bool WriteBack(const float* samples, std::int64_t frames);
    // The frames written that the server has not yet taken, as well as the library knows.
    std::int64_t UnreadFrames() const;
    static void ContextChanged(pa_context* context, void* data);
    static void StreamChanged(pa_stream* stream, void* data);
    static void Requested(pa_stream* stream, std::size_t bytes, void* data);
    static void TimeUp(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                       void* data);

    int SampleRate;
    RenderFunction Render;
    void* Data;
    std::function<void()> LostCallback;
    pa_threaded_mainloop* Loop = nullptr;
    pa_context* Context = nullptr;
    pa_stream* Stream = nullptr;
    bool Ready = false;    // the stream took its first request; on the library's thread
    bool TimedOut = false; // under the main loop's lock
    bool Closing = false;  // under the main loop's lock: our own disconnect, not a loss
    std::atomic<bool> Failed{false};
    std::vector<float> Left, Right;
    // The last frames written, interleaved, at their place in the stream (Written modulo
    // their count), for a fade written in place of what the server still holds.
    std::vector<float> History;
    std::int64_t Written = 0;    // frames written since the stream began or was flushed
    std::int64_t FadeStart = -1; // where the fade written by FadeAhead begins, -1 when none
    std::vector<float> Rewrite;
};
