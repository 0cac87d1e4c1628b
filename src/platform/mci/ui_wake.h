// A call run on the UI thread when another thread asks for it. The asking thread touches
// nothing of Qt's and allocates nothing: it counts up a kernel event counter (an eventfd) that
// the UI thread's event loop watches. Qt's own event queue is not used across the threads:
// its lock is invisible to a race detector, and a thread that must never wait has no business
// in it.
#pragma once

#include <QSocketNotifier>

#include <atomic>
#include <functional>
#include <memory>

class UiWake final {
public:
    explicit UiWake(std::function<void()> call);
    ~UiWake();
    UiWake(const UiWake&) = delete;
    UiWake& operator=(const UiWake&) = delete;

    // UI thread: makes ready for the next Post (the first Arm also starts watching the counter).
    void Arm();
    // Any thread: has the call run once on the UI thread, once per Arm; nothing when not armed.
    void Post();

private:
    void Woken();

    std::function<void()> Call;
    int Counter = -1;
    std::atomic<bool> Armed{false};
    std::unique_ptr<QSocketNotifier> Watch; // on the UI thread
};
