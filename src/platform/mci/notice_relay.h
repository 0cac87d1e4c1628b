// Carries completion notices to their windows on the UI thread. A notice may be raised on
// the audio thread, where no window may be touched: it is queued here, under a lock of ours,
// and a delivery event is posted to this object, which lives on the UI thread and delivers
// the queue from there as MciNotifyEvents, but only to windows that still exist.
//
// The delivery events are made beforehand on the UI thread, so the audio thread neither
// allocates nor writes any memory that the UI thread later reads, except through our lock.
#pragma once

#include "platform/mci/mci.h"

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
    // UI thread: a delivery event for one later Post.
    static std::unique_ptr<QEvent> MakeDeliveryEvent();
    // Any thread: the play's one notice, with an event from MakeDeliveryEvent. Delivered
    // later, from the UI thread's event loop.
    void Post(std::uint64_t serial, unsigned code, std::unique_ptr<QEvent> delivery);
    // UI thread: forgets every play (their notices, if any come, go nowhere).
    void Forget() { Plays.clear(); }
    // UI thread: told after each round of notices was delivered.
    void SetDelivered(std::function<void()> delivered) { Delivered = std::move(delivered); }

protected:
    void customEvent(QEvent* event) override;

private:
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
};
