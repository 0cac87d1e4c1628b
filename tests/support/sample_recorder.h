// Keeps every sample the service renders, and holds the audio thread back between grants, so
// a test can start a song at a known frame and compare what came out of two runs sample by
// sample: rendering is offline in effect (the null device never waits for a sound card).
#pragma once

#include "platform/mci/fluid_engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class SampleRecorder {
public:
    explicit SampleRecorder(FluidEngine& engine) : Engine(engine) {
        Engine.SetRenderObserver([this](const float* left, const float* right, int frames) {
            Observe(left, right, frames);
        });
    }
    ~SampleRecorder() {
        {
            std::lock_guard<std::mutex> lock(Lock);
            Released = true;
            Changed.notify_all();
        }
        Engine.SetRenderObserver({});
    }
    SampleRecorder(const SampleRecorder&) = delete;
    SampleRecorder& operator=(const SampleRecorder&) = delete;

    // Waits until the audio thread stands between two blocks, held by us: what the UI thread
    // does now reaches the next block whole. Answers the frames recorded so far.
    std::int64_t Hold(int timeoutMs = 20000) {
        if (!WaitFor([&] { return Holding; }, timeoutMs))
            return -1;
        std::lock_guard<std::mutex> lock(Lock);
        return static_cast<std::int64_t>(Left.size());
    }

    // Lets count more frames be rendered and waits for them.
    bool Advance(std::int64_t count, int timeoutMs = 20000) {
        std::int64_t target = 0;
        {
            std::lock_guard<std::mutex> lock(Lock);
            Granted = static_cast<std::int64_t>(Left.size()) + count;
            target = Granted;
            Changed.notify_all();
        }
        return WaitFor([&] { return static_cast<std::int64_t>(Left.size()) >= target && Holding; },
                       timeoutMs);
    }

    // The frames from first on, count of them, of one channel (0 left, 1 right).
    std::vector<float> Samples(int channel, std::int64_t first, std::int64_t count) {
        std::lock_guard<std::mutex> lock(Lock);
        const std::vector<float>& all = channel == 0 ? Left : Right;
        const auto begin = static_cast<std::size_t>(
            std::clamp<std::int64_t>(first, 0, static_cast<std::int64_t>(all.size())));
        const auto end = static_cast<std::size_t>(
            std::clamp<std::int64_t>(first + count, 0, static_cast<std::int64_t>(all.size())));
        return std::vector<float>(all.begin() + static_cast<std::ptrdiff_t>(begin),
                                  all.begin() + static_cast<std::ptrdiff_t>(end));
    }

private:
    template <typename Ready> bool WaitFor(Ready ready, int timeoutMs) {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(Lock);
                Changed.wait_for(lock, std::chrono::milliseconds(2), ready);
                if (ready())
                    return true;
            }
            QCoreApplication::processEvents();
            if (timer.elapsed() > timeoutMs)
                return false;
        }
    }

    void Observe(const float* left, const float* right, int frames) {
        std::unique_lock<std::mutex> lock(Lock);
        Left.insert(Left.end(), left, left + frames);
        Right.insert(Right.end(), right, right + frames);
        Holding = true;
        Changed.notify_all();
        Changed.wait(lock,
                     [&] { return Released || static_cast<std::int64_t>(Left.size()) < Granted; });
        Holding = false;
    }

    FluidEngine& Engine;
    std::mutex Lock;
    std::condition_variable Changed;
    std::int64_t Granted = 0;
    bool Holding = false;
    bool Released = false;
    std::vector<float> Left;
    std::vector<float> Right;
};
