// Carries completion notices to their windows on the UI thread. A notice may be raised on
// the audio thread, where no window may be touched, nor any of Qt's own structures: it is
// queued here, under a lock of ours, and the audio thread only wakes the UI thread (UiWake);
// from there the queue is delivered as MciNotifyEvents, but only to windows that still exist.
// Nothing of Qt's is touched from the audio thread, so nothing crosses between the threads but
// what our lock guards.
#pragma once

#include "platform/mci/mci.h"
#include "platform/mci/ui_wake.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class NoticeRelay : public QObject {
public:
    NoticeRelay();
    ~NoticeRelay() override;

    // UI thread: the play numbered serial, of device id, reports to notify.
    void Expect(std::uint64_t serial, MciDeviceId id, QObject* notify);
    // Any thread: the play's one notice. Delivered later, from the UI thread's event loop.
    void Post(std::uint64_t serial, unsigned code);
    // UI thread: forgets every play (their notices, if any come, go nowhere).
    void Forget() { Plays.clear(); }
    // UI thread: told after each round of notices was delivered.
    void SetDelivered(std::function<void()> delivered) { Delivered = std::move(delivered); }

private:
    // UI thread: the notices queued so far, once the counter woke it.
    void DeliverQueued();
    struct Play {
        MciDeviceId Id = 0;
        QPointer<QObject> Notify;
    };
    struct Notice {
        std::uint64_t Serial;
        unsigned Code;
    };
    void Deliver(const Notice& notice);

    std::unordered_map<std::uint64_t, Play> Plays; // UI thread only
    std::function<void()> Delivered;
    std::mutex QueueLock;
    std::vector<Notice> Queue; // guarded by QueueLock
    UiWake Woken{[this] { DeliverQueued(); }};
};
