#include "platform/mci/notice_relay.h"

#include "platform/mci/mci_notify_event.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

QEvent::Type DeliveryEventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace

NoticeRelay::NoticeRelay() = default;

NoticeRelay::~NoticeRelay() = default;

void NoticeRelay::Expect(std::uint64_t serial, MciDeviceId id, QObject* notify) {
    Plays[serial] = Play{id, notify};
}

std::unique_ptr<QEvent> NoticeRelay::MakeDeliveryEvent() {
    return std::make_unique<QEvent>(DeliveryEventType());
}

void NoticeRelay::Post(std::uint64_t serial, unsigned code, std::unique_ptr<QEvent> delivery) {
    {
        std::lock_guard<std::mutex> lock(QueueLock);
        Queue.push_back(Notice{serial, code});
    }
    // postEvent may be called from any thread; Qt owns the event from here on.
    if (delivery)
        QCoreApplication::postEvent(this, delivery.release());
}

void NoticeRelay::customEvent(QEvent* event) {
    if (event->type() != DeliveryEventType())
        return;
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
