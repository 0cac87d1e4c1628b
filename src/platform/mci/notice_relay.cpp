#include "platform/mci/notice_relay.h"

#include "platform/mci/mci_notify_event.h"

#include <QCoreApplication>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

NoticeRelay::NoticeRelay() : WakeCounter(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

NoticeRelay::~NoticeRelay() {
    Woken.reset();
    if (WakeCounter >= 0)
        ::close(WakeCounter);
}

void NoticeRelay::Expect(std::uint64_t serial, MciDeviceId id, QObject* notify) {
    // Made here rather than with the relay: by the first play the UI thread's event loop is
    // there to watch the counter.
    if (!Woken && WakeCounter >= 0) {
        Woken = std::make_unique<QSocketNotifier>(WakeCounter, QSocketNotifier::Read);
        QObject::connect(Woken.get(), &QSocketNotifier::activated, this,
                         [this] { DeliverQueued(); });
    }
    Plays[serial] = Play{id, notify};
}

void NoticeRelay::Post(std::uint64_t serial, unsigned code) {
    {
        std::lock_guard<std::mutex> lock(QueueLock);
        Queue.push_back(Notice{serial, code});
    }
    // One write of the kernel's counter: it never blocks (the counter cannot fill up with
    // the few notices a song has), and it touches no memory the UI thread reads.
    const std::uint64_t one = 1;
    if (WakeCounter >= 0) {
        const ssize_t written = ::write(WakeCounter, &one, sizeof one);
        static_cast<void>(written);
    }
}

void NoticeRelay::DeliverQueued() {
    std::uint64_t count = 0;
    const ssize_t read = ::read(WakeCounter, &count, sizeof count);
    static_cast<void>(read);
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
