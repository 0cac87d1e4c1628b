#include "platform/mci/pulse_output.h"

#include "platform/mci/pulse_library.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr int Channels = 2;
constexpr std::size_t FrameBytes = sizeof(float) * Channels;
// The most rendered in one call of the renderer: one request is rendered in a few of them.
constexpr int BlockFrames = 2048;

std::uint32_t Bytes(int sampleRate, double seconds) {
    return static_cast<std::uint32_t>(sampleRate * seconds) * FrameBytes;
}

} // namespace

std::unique_ptr<PulseOutput> PulseOutput::Open(const std::string& sink, int sampleRate,
                                               RenderFunction render, void* data,
                                               std::function<void()> lost) {
    if (Pulse() == nullptr || sampleRate <= 0)
        return nullptr;
    std::unique_ptr<PulseOutput> output(new PulseOutput(sampleRate, render, data, std::move(lost)));
    if (!output->Connect(sink))
        return nullptr;
    return output;
}

PulseOutput::PulseOutput(int sampleRate, RenderFunction render, void* data,
                         std::function<void()> lost)
    : SampleRate(sampleRate), Render(render), Data(data), LostCallback(std::move(lost)),
      Left(BlockFrames), Right(BlockFrames),
      // What the server holds at most, and a request more.
      History(static_cast<std::size_t>(sampleRate * (BufferSeconds + RequestSeconds)) * Channels) {}

template <typename ReadyTest, typename FailedTest>
bool PulseOutput::WaitFor(ReadyTest ready, FailedTest failed, std::chrono::milliseconds timeout) {
    const PulseFunctions& pa = *Pulse();
    TimedOut = false;
    pa_time_event* timer = pa.context_rttime_new(
        Context,
        pa.rtclock_now() +
            static_cast<pa_usec_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(timeout).count()),
        &PulseOutput::TimeUp, this);
    bool result = false;
    for (;;) {
        if (ready()) {
            result = true;
            break;
        }
        if (failed() || TimedOut)
            break;
        pa.threaded_mainloop_wait(Loop);
    }
    if (timer != nullptr)
        pa.threaded_mainloop_get_api(Loop)->time_free(timer);
    return result;
}

bool PulseOutput::Connect(const std::string& sink) {
    const PulseFunctions& pa = *Pulse();
    Loop = pa.threaded_mainloop_new();
    if (Loop == nullptr)
        return false;
    Context = pa.context_new(pa.threaded_mainloop_get_api(Loop), "Sonavert");
    if (Context == nullptr)
        return false;
    pa.context_set_state_callback(Context, &PulseOutput::ContextChanged, this);
    pa.threaded_mainloop_lock(Loop);
    // Never start a server of our own: a desktop without one plays through another output.
    bool connected = pa.threaded_mainloop_start(Loop) >= 0 &&
                     pa.context_connect(Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
                     WaitFor([&] { return pa.context_get_state(Context) == PA_CONTEXT_READY; },
                             [&] { return !PA_CONTEXT_IS_GOOD(pa.context_get_state(Context)); });
    if (connected) {
        const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(SampleRate),
                                    Channels};
        Stream = pa.stream_new(Context, "MIDI", &format, nullptr);
        connected = Stream != nullptr;
    }
    if (connected) {
        pa.stream_set_state_callback(Stream, &PulseOutput::StreamChanged, this);
        pa.stream_set_write_callback(Stream, &PulseOutput::Requested, this);
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = Bytes(SampleRate, BufferSeconds);
        attr.prebuf = static_cast<std::uint32_t>(-1);
        attr.minreq = Bytes(SampleRate, RequestSeconds);
        attr.fragsize = static_cast<std::uint32_t>(-1);
        // The timing reports let a fade be written just after what is being heard.
        const auto flags = static_cast<pa_stream_flags_t>(
            PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
        connected = pa.stream_connect_playback(Stream, sink.empty() ? nullptr : sink.c_str(), &attr,
                                               flags, nullptr, nullptr) >= 0 &&
                    WaitFor([&] { return pa.stream_get_state(Stream) == PA_STREAM_READY; },
                            [&] { return !PA_STREAM_IS_GOOD(pa.stream_get_state(Stream)); });
    }
    // Not connected: the destructor frees what was made, and no loss is told.
    Closing = !connected;
    pa.threaded_mainloop_unlock(Loop);
    return connected;
}

PulseOutput::~PulseOutput() {
    const PulseFunctions* pa = Pulse();
    if (pa == nullptr || Loop == nullptr)
        return;
    pa->threaded_mainloop_lock(Loop);
    Closing = true;
    if (Stream != nullptr) {
        pa->stream_set_write_callback(Stream, nullptr, nullptr);
        pa->stream_set_state_callback(Stream, nullptr, nullptr);
        pa->stream_disconnect(Stream);
        pa->stream_unref(Stream);
        Stream = nullptr;
    }
    if (Context != nullptr) {
        pa->context_set_state_callback(Context, nullptr, nullptr);
        pa->context_disconnect(Context);
        pa->context_unref(Context);
        Context = nullptr;
    }
    pa->threaded_mainloop_unlock(Loop);
    // The library's thread waits in poll, never on the server: it ends at once.
    pa->threaded_mainloop_stop(Loop);
    pa->threaded_mainloop_free(Loop);
}

void PulseOutput::DropAhead() {
    const PulseFunctions& pa = *Pulse();
    pa.threaded_mainloop_lock(Loop);
    if (Stream != nullptr && pa.stream_get_state(Stream) == PA_STREAM_READY) {
        if (FadeStart < 0) {
            // Not waited for: the server acts on it in its own time, and asks for sound again.
            if (pa_operation* operation = pa.stream_flush(Stream, nullptr, nullptr))
                pa.operation_unref(operation);
            Written = 0;
        } else {
            // The fade and the silence after it, with the next song's start rendered into them
            // from where the fade begins: the one song fades out as the other comes in.
            const auto kept = static_cast<std::int64_t>(History.size() / Channels);
            const std::int64_t safety = static_cast<std::int64_t>(SampleRate * SafetySeconds);
            const std::int64_t from =
                std::max({FadeStart, Written - std::max<std::int64_t>(UnreadFrames() - safety, 0),
                          Written - kept});
            const std::int64_t frames = Written - from;
            if (frames > 0) {
                Rewrite.resize(static_cast<std::size_t>(frames) * Channels);
                for (std::int64_t done = 0; done < frames;) {
                    const int count =
                        static_cast<int>(std::min<std::int64_t>(frames - done, BlockFrames));
                    RenderInto(Rewrite.data() + done * Channels, count);
                    done += count;
                }
                for (std::int64_t i = 0; i < frames; ++i) {
                    const auto at = static_cast<std::size_t>((from + i) % kept) * Channels;
                    for (int c = 0; c < Channels; ++c)
                        Rewrite[static_cast<std::size_t>(i * Channels + c)] += History[at + c];
                }
                WriteBack(Rewrite.data(), frames);
            }
        }
        FadeStart = -1;
    }
    pa.threaded_mainloop_unlock(Loop);
}

std::int64_t PulseOutput::FadeAhead(int fadeFrames, const std::function<std::int64_t()>& quiet) {
    const PulseFunctions& pa = *Pulse();
    std::int64_t rewritten = 0;
    pa.threaded_mainloop_lock(Loop);
    if (Stream != nullptr && pa.stream_get_state(Stream) == PA_STREAM_READY)
        RefreshTiming();
    // After the wait: a request answered meanwhile is counted in what quiet answers.
    const std::int64_t cut = quiet ? std::max<std::int64_t>(quiet(), 0) : 0;
    const auto kept = static_cast<std::int64_t>(History.size() / Channels);
    const std::int64_t safety = static_cast<std::int64_t>(SampleRate * SafetySeconds);
    if (Stream != nullptr && pa.stream_get_state(Stream) == PA_STREAM_READY) {
        const std::int64_t fadeLength = std::max(fadeFrames, 1);
        const FadeSpan span =
            FramesToFade(UnreadFrames(), safety, std::min(Written, kept), cut, fadeLength);
        const std::int64_t back = span.Back;
        if (back > 0) {
            const std::int64_t from = Written - back;
            const std::int64_t fade = span.Fade;
            Rewrite.assign(static_cast<std::size_t>(back) * Channels, 0.0f);
            for (std::int64_t i = 0; i < fade; ++i) {
                // A raised cosine, from the sound as it was to nothing: its steepest step is
                // a small fraction of the sound's own at a few milliseconds' length.
                const double phase =
                    3.14159265358979323846 * static_cast<double>(i + 1) / static_cast<double>(fade);
                const auto gain = static_cast<float>(0.5 * (1.0 + std::cos(phase)));
                const auto at = static_cast<std::size_t>((from + i) % kept) * Channels;
                for (int c = 0; c < Channels; ++c)
                    Rewrite[static_cast<std::size_t>(i * Channels + c)] = History[at + c] * gain;
            }
            if (WriteBack(Rewrite.data(), back)) {
                FadeStart = FadeStart >= 0 ? std::min(FadeStart, from) : from;
                rewritten = back;
            }
        }
    }
    pa.threaded_mainloop_unlock(Loop);
    return rewritten;
}

void PulseOutput::RefreshTiming() {
    const PulseFunctions& pa = *Pulse();
    pa_operation* operation = pa.stream_update_timing_info(
        Stream,
        [](pa_stream*, int, void* data) {
            auto* self = static_cast<PulseOutput*>(data);
            Pulse()->threaded_mainloop_signal(self->Loop, 0);
        },
        this);
    if (operation == nullptr)
        return;
    WaitFor([&] { return pa.operation_get_state(operation) != PA_OPERATION_RUNNING; },
            [&] { return pa.stream_get_state(Stream) != PA_STREAM_READY; }, TimingTimeout);
    pa.operation_unref(operation);
}

PulseOutput::FadeSpan PulseOutput::FramesToFade(std::int64_t unread, std::int64_t safety,
                                                std::int64_t written, std::int64_t cut,
                                                std::int64_t fade) {
    const std::int64_t back = std::min(unread - safety, written);
    if (cut <= 0)
        return {back, std::clamp<std::int64_t>(back, 0, fade)};
    // The sound stopped before the last cut frames (silence rendered after a stop, written
    // while the caller waited for the stream): a fade after that point would follow a cut.
    // It ends where they begin, even within the safety margin, as long as the server has not
    // taken it yet; and where the server has taken all but a part of it, the fade is that
    // part, so that it still ends at the cut.
    if (back >= cut + fade)
        return {back, fade};
    const std::int64_t rewrite = std::min({cut + fade, unread, written});
    return {rewrite, std::clamp<std::int64_t>(rewrite - cut, 0, fade)};
}

std::int64_t PulseOutput::UnreadFrames() const {
    const PulseFunctions& pa = *Pulse();
    // Before the server's first timing report: the least it holds between two requests.
    auto frames = static_cast<std::int64_t>(SampleRate * (BufferSeconds - RequestSeconds));
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa.stream_get_latency(Stream, &latency, &negative) == 0) {
        // The latency runs to the sound being heard; the sink holds its own part of it,
        // taken from the stream already.
        const pa_timing_info* timing = pa.stream_get_timing_info(Stream);
        const pa_usec_t sink = timing != nullptr ? timing->sink_usec : 0;
        const pa_usec_t queued = negative != 0 || latency <= sink ? 0 : latency - sink;
        frames = static_cast<std::int64_t>(static_cast<double>(queued) * SampleRate / 1e6);
    }
    return frames;
}

void PulseOutput::RenderInto(float* samples, int frames) {
    float* out[Channels] = {Left.data(), Right.data()};
    Render(Data, frames, 0, nullptr, Channels, out);
    for (int i = 0; i < frames; ++i) {
        samples[2 * i] = Left[static_cast<std::size_t>(i)];
        samples[2 * i + 1] = Right[static_cast<std::size_t>(i)];
    }
}

void PulseOutput::Remember(const float* samples, std::int64_t frames, std::int64_t at) {
    const auto kept = static_cast<std::int64_t>(History.size() / Channels);
    for (std::int64_t i = std::max<std::int64_t>(frames - kept, 0); i < frames; ++i) {
        const auto to = static_cast<std::size_t>((at + i) % kept) * Channels;
        for (int c = 0; c < Channels; ++c)
            History[to + c] = samples[i * Channels + c];
    }
}

bool PulseOutput::WriteBack(const float* samples, std::int64_t frames) {
    const PulseFunctions& pa = *Pulse();
    const auto bytes = static_cast<std::size_t>(frames) * FrameBytes;
    if (pa.stream_write(Stream, samples, bytes, nullptr, -static_cast<std::int64_t>(bytes),
                        PA_SEEK_RELATIVE) < 0)
        return false;
    Remember(samples, frames, Written - frames);
    return true;
}

void PulseOutput::Fail() {
    if (Closing || Failed.exchange(true))
        return;
    if (LostCallback)
        LostCallback();
}

void PulseOutput::ContextChanged(pa_context* context, void* data) {
    auto* self = static_cast<PulseOutput*>(data);
    const PulseFunctions& pa = *Pulse();
    if (!PA_CONTEXT_IS_GOOD(pa.context_get_state(context)) && self->Stream != nullptr &&
        pa.stream_get_state(self->Stream) == PA_STREAM_READY)
        self->Fail();
    pa.threaded_mainloop_signal(self->Loop, 0);
}

void PulseOutput::StreamChanged(pa_stream* stream, void* data) {
    auto* self = static_cast<PulseOutput*>(data);
    const PulseFunctions& pa = *Pulse();
    const pa_stream_state_t state = pa.stream_get_state(stream);
    if (state == PA_STREAM_READY)
        self->Ready = true;
    else if (self->Ready && !PA_STREAM_IS_GOOD(state))
        self->Fail();
    pa.threaded_mainloop_signal(self->Loop, 0);
}

void PulseOutput::TimeUp(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
    auto* self = static_cast<PulseOutput*>(data);
    self->TimedOut = true;
    Pulse()->threaded_mainloop_signal(self->Loop, 0);
}

void PulseOutput::Requested(pa_stream*, std::size_t bytes, void* data) {
    static_cast<PulseOutput*>(data)->WriteRequested(bytes);
}

void PulseOutput::WriteRequested(std::size_t bytes) {
    // The library's thread, holding the main loop's lock.
    const PulseFunctions& pa = *Pulse();
    std::size_t frames = bytes / FrameBytes;
    while (frames > 0) {
        void* buffer = nullptr;
        std::size_t size = std::min<std::size_t>(frames, BlockFrames) * FrameBytes;
        if (pa.stream_begin_write(Stream, &buffer, &size) < 0 || buffer == nullptr)
            return;
        const int count = static_cast<int>(std::min<std::size_t>(size / FrameBytes, BlockFrames));
        if (count == 0)
            return;
        auto* samples = static_cast<float*>(buffer);
        RenderInto(samples, count);
        Remember(samples, count, Written);
        if (pa.stream_write(Stream, buffer, static_cast<std::size_t>(count) * FrameBytes, nullptr,
                            0, PA_SEEK_RELATIVE) < 0)
            return;
        Written += count;
        frames -= static_cast<std::size_t>(count);
    }
}
