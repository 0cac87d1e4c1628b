// Waiting for something that happens elsewhere (on another thread, in another process, or
// through the event loop), with a limit, so that a test that never sees it fails instead of
// hanging. ready() is looked at before every pause and answers for itself: once it holds,
// the wait answers true without looking again.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <functional>
#include <thread>

namespace WaitDetail {

inline bool Until(const std::function<bool()>& ready, int timeoutMs,
                  const std::function<void()>& pause) {
    const auto start = std::chrono::steady_clock::now();
    while (!ready()) {
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeoutMs))
            return false;
        pause();
    }
    return true;
}

} // namespace WaitDetail

// How the event-handling wait spends its time between looks: handling the thread's events
// for at most SliceMs (less when none are waiting), then resting RestMs.
struct EventPace {
    int SliceMs = 5;
    int RestMs = 0;
};

// Handles the thread's Qt events until ready() holds or timeoutMs has passed; answers whether
// it held. For what reaches the test through the event loop: timers, queued calls, notices,
// the bus, and for whatever else must be kept going while it waits.
inline bool WaitUntil(const std::function<bool()>& ready, int timeoutMs = 20000,
                      EventPace pace = {}) {
    return WaitDetail::Until(ready, timeoutMs, [pace] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, pace.SliceMs);
        if (pace.RestMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pace.RestMs));
    });
}

// Handles the thread's Qt events for ms, for what should (or should not) come meanwhile.
inline void Linger(int ms, EventPace pace = {}) {
    WaitUntil([] { return false; }, ms, pace);
}

// Looks at ready() every pauseMs, sleeping between and handling no events, until it holds or
// timeoutMs has passed; answers whether it held. For what another process or thread does on
// its own: a program coming up or ending, a server's recorder filling.
inline bool PollUntil(const std::function<bool()>& ready, int timeoutMs, int pauseMs) {
    return WaitDetail::Until(ready, timeoutMs, [pauseMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    });
}
