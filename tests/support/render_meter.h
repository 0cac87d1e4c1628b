// Watches the service's output block by block, and can hold the audio thread back: the test
// grants frames, the audio thread stops after it has rendered them, so a test can act on the
// service at a known point of the song and then look at what came out after it.
#pragma once

#include "platform/mci/fluid_engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

class RenderMeter {
public:
    static constexpr std::int64_t Unlimited = std::numeric_limits<std::int64_t>::max();

    explicit RenderMeter(FluidEngine& engine, std::int64_t granted = Unlimited)
        : Engine(engine), Granted(granted) {
        Engine.SetRenderObserver([this](const float* left, const float* right, int frames) {
            Observe(left, right, frames);
        });
    }
    ~RenderMeter() {
        Grant(Unlimited);
        Engine.SetRenderObserver({});
    }
    RenderMeter(const RenderMeter&) = delete;
    RenderMeter& operator=(const RenderMeter&) = delete;

    // Lets the audio thread render count more frames (Unlimited: all it wants).
    void Grant(std::int64_t count) {
        std::lock_guard<std::mutex> lock(Lock);
        Granted = count == Unlimited ? Unlimited : Rendered + count;
        Changed.notify_all();
    }

    // Grants count frames and waits until they are rendered; Qt events are handled meanwhile.
    bool Advance(std::int64_t count, int timeoutMs = 20000) {
        Grant(count);
        return WaitFor([&] { return Rendered >= Granted; }, timeoutMs);
    }

    // Waits, handling Qt events, until ready() holds (checked holding the meter's lock).
    template <typename Ready> bool WaitFor(Ready ready, int timeoutMs = 20000) {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(Lock);
                if (ready())
                    return true;
                Changed.wait_for(lock, std::chrono::milliseconds(2));
                if (ready())
                    return true;
            }
            QCoreApplication::processEvents();
            if (timer.elapsed() > timeoutMs)
                return false;
        }
    }

    std::int64_t Frames() {
        std::lock_guard<std::mutex> lock(Lock);
        return Rendered;
    }

    // The largest sample in the frames from first on, to last (exclusive; -1: to the end).
    float Peak(std::int64_t first, std::int64_t last = -1) {
        std::lock_guard<std::mutex> lock(Lock);
        float peak = 0.0f;
        for (const Block& block : Blocks) {
            if (block.First >= first && (last < 0 || block.First + block.Frames <= last))
                peak = std::max(peak, block.Peak);
        }
        return peak;
    }

private:
    struct Block {
        std::int64_t First;
        int Frames;
        float Peak;
    };

    void Observe(const float* left, const float* right, int frames) {
        float peak = 0.0f;
        for (int i = 0; i < frames; ++i)
            peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
        std::unique_lock<std::mutex> lock(Lock);
        Blocks.push_back(Block{Rendered, frames, peak});
        Rendered += frames;
        Changed.notify_all();
        Changed.wait(lock, [&] { return Rendered < Granted; });
    }

    FluidEngine& Engine;
    std::mutex Lock;
    std::condition_variable Changed;
    std::int64_t Granted;
    std::int64_t Rendered = 0;
    std::vector<Block> Blocks;
};
