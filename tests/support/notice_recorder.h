// A window stand-in that records the completion notices it receives, and on which thread.
#pragma once

#include "platform/mci/mci_notify_event.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <vector>

class NoticeRecorder : public QObject {
public:
    struct Notice {
        unsigned Code;
        MciDeviceId Id;
        bool OnUiThread;
    };

    std::vector<Notice> Notices;

    // Runs an event loop until count notices have come, or timeoutMs has passed.
    bool WaitForNotices(std::size_t count, int timeoutMs = 20000) {
        if (Notices.size() < count) {
            QEventLoop loop;
            QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
            Waiting = &loop;
            Awaited = count;
            loop.exec();
            Waiting = nullptr;
        }
        return Notices.size() >= count;
    }

    // Runs an event loop for a while, for notices that should not come.
    void Linger(int ms = 200) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() != MciNotifyEvent::Type())
            return QObject::event(event);
        const auto* notice = static_cast<MciNotifyEvent*>(event);
        Notices.push_back(
            Notice{notice->Code(), notice->DeviceId(),
                   QThread::currentThread() == QCoreApplication::instance()->thread()});
        if (Waiting != nullptr && Notices.size() >= Awaited)
            Waiting->quit();
        return true;
    }

private:
    QEventLoop* Waiting = nullptr;
    std::size_t Awaited = 0;
};
