// A window stand-in that records the completion notices it receives, and on which thread.
#pragma once

#include "platform/mci/mci_notify_event.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <vector>

class NoticeRecorder : public QObject {
public:
    struct Notice {
        unsigned Code;
        MciDeviceId Id;
        bool OnUiThread;
    };

    std::vector<Notice> Notices;

    // Handles Qt events until count notices have come, or timeoutMs has passed.
    bool WaitForNotices(std::size_t count, int timeoutMs = 20000) {
        QElapsedTimer timer;
        timer.start();
        while (Notices.size() < count && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return Notices.size() >= count;
    }

    // Handles Qt events for a while, for notices that should not come.
    void Linger(int ms = 200) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() != MciNotifyEvent::Type())
            return QObject::event(event);
        const auto* notice = static_cast<MciNotifyEvent*>(event);
        Notices.push_back(
            Notice{notice->Code(), notice->DeviceId(),
                   QThread::currentThread() == QCoreApplication::instance()->thread()});
        return true;
    }
};
