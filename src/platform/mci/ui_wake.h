// A call run on the UI thread when another thread asks for it, through an event made
// beforehand on the UI thread (Arm): the asking thread allocates nothing, and hands the UI
// thread nothing it made itself.
#pragma once

#include <QEvent>
#include <QObject>

#include <atomic>
#include <functional>

class UiWake final : public QObject {
public:
    explicit UiWake(std::function<void()> call);
    ~UiWake() override;
    UiWake(const UiWake&) = delete;
    UiWake& operator=(const UiWake&) = delete;

    // UI thread: makes ready the event for the next Post.
    void Arm();
    // Any thread: queues the call once per Arm; nothing when not armed.
    void Post();

protected:
    bool event(QEvent* event) override;

private:
    std::function<void()> Call;
    std::atomic<QEvent*> Ready{nullptr};
};
