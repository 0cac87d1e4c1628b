// The completion notice as it reaches a window: a Qt event of a type of its own, carrying the
// notice code (MCI_NOTIFY_...) and the device id. It is always delivered on the UI thread,
// from the event loop, so also inside the nested loops of modal dialogs and message boxes.
#pragma once

#include "platform/mci/mci.h"

#include <QEvent>

class MciNotifyEvent : public QEvent {
public:
    MciNotifyEvent(unsigned code, MciDeviceId deviceId);

    // The event type, registered with Qt on first use and the same for the whole run.
    static QEvent::Type Type();

    // The message id, for a layer that dispatches by number: always MM_MCINOTIFY.
    unsigned Message() const { return MM_MCINOTIFY; }
    // The first message parameter: the notice code.
    unsigned Code() const { return NoticeCode; }
    // The second message parameter: the device the notice is about.
    MciDeviceId DeviceId() const { return Device; }

private:
    unsigned NoticeCode;
    MciDeviceId Device;
};
