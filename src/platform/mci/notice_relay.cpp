#include "platform/mci/notice_relay.h"

#include "platform/mci/mci_notify_event.h"

#include <QCoreApplication>

NoticeRelay::NoticeRelay() = default;

NoticeRelay::~NoticeRelay() = default;

void NoticeRelay::Expect(std::uint64_t serial, MciDeviceId id, QObject* notify) {
    Woken.Arm();
    Plays[serial] = Play{id, notify};
}

void NoticeRelay::Post(std::uint64_t serial, unsigned code) {
    {
        std::lock_guard<std::mutex> lock(QueueLock);
        Queue.push_back(Notice{serial, code});
    }
    Woken.Post();
}

void NoticeRelay::DeliverQueued() {
    // Armed again before the queue is taken: a notice queued from here on wakes the UI thread
    // anew, one queued before is delivered now.
    Woken.Arm();
    std::vector<Notice> notices;
    {
        std::lock_guard<std::mutex> lock(QueueLock);
        notices.swap(Queue);
    }
    for (const Notice& notice : notices)
        Deliver(notice);
    if (Delivered)
        Delivered();
}

void NoticeRelay::Deliver(const Notice& notice) {
    const auto found = Plays.find(notice.Serial);
    if (found == Plays.end())
        return;
    // Taken out first: the window may run a nested event loop that brings further notices.
    const Play play = found->second;
    Plays.erase(found);
    if (QObject* notify = play.Notify.data()) {
        MciNotifyEvent event(notice.Code, play.Id);
        QCoreApplication::sendEvent(notify, &event);
    }
}
