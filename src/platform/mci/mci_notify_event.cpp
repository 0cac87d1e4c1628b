#include "platform/mci/mci_notify_event.h"

MciNotifyEvent::MciNotifyEvent(unsigned code, MciDeviceId deviceId)
    : QEvent(Type()), NoticeCode(code), Device(deviceId) {}

QEvent::Type MciNotifyEvent::Type() {
    // A function-local static is initialised once, also when two threads ask at once.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
