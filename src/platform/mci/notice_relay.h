// Carries completion notices to their windows on the UI thread. A notice may be raised on
// the audio thread, where no window may be touched: it is posted to this object, which lives
// on the UI thread, and delivered from there as an MciNotifyEvent, but only to a window that
// still exists.
#pragma once

#include "platform/mci/mci.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <unordered_map>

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

protected:
    void customEvent(QEvent* event) override;

private:
    struct Play {
        MciDeviceId Id = 0;
        QPointer<QObject> Notify;
    };
    std::unordered_map<std::uint64_t, Play> Plays; // UI thread only
};
