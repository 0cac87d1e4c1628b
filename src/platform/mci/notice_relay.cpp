#include "platform/mci/notice_relay.h"

#include "platform/mci/mci_notify_event.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

class RelayEvent : public QEvent {
public:
    RelayEvent(std::uint64_t serial, unsigned code) : QEvent(Type()), Serial(serial), Code(code) {}

    static QEvent::Type Type() {
        static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    std::uint64_t Serial;
    unsigned Code;
};

} // namespace

NoticeRelay::NoticeRelay() = default;

NoticeRelay::~NoticeRelay() = default;

void NoticeRelay::Expect(std::uint64_t serial, MciDeviceId id, QObject* notify) {
    Plays[serial] = Play{id, notify};
}

void NoticeRelay::Post(std::uint64_t serial, unsigned code) {
    // postEvent may be called from any thread; Qt owns the event from here on.
    QCoreApplication::postEvent(this, new RelayEvent(serial, code));
}

void NoticeRelay::customEvent(QEvent* event) {
    if (event->type() != RelayEvent::Type())
        return;
    const auto& relayed = *static_cast<RelayEvent*>(event);
    const auto found = Plays.find(relayed.Serial);
    if (found == Plays.end())
        return;
    // Taken out first: the window may run a nested event loop that brings further notices.
    const Play play = found->second;
    Plays.erase(found);
    if (QObject* notify = play.Notify.data()) {
        MciNotifyEvent notice(relayed.Code, play.Id);
        QCoreApplication::sendEvent(notify, &notice);
    }
}
