/*
 * Holds back a piece of work until a widget has been painted or a time limit passes. The watch
 * filters the application's events and uses two timers that both end in Run; whichever fires first
 * takes the function, and the other finds nothing to do.
 */
#include "platform/window/first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace {

// Watches every object's events for the first paint, then posts the work: handled after the
// paint and the flush that follows it.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QObject* context, std::function<void()> then, std::chrono::milliseconds latest)
        : QObject(context), Then(std::move(then)) {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(latest, this, [this] { Run(); });
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !Posted) {
            Posted = true;
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { Run(); });
        }
        return false;
    }

private:
    void Run() {
        if (!Then)
            return;
        QCoreApplication::instance()->removeEventFilter(this);
        // Taken out and cleared before the call: then may run an event loop in which the other
        // timer fires, or delete context and this watch with it.
        const std::function<void()> then = std::move(Then);
        Then = nullptr;
        deleteLater();
        then();
    }

    std::function<void()> Then;
    bool Posted = false;
};

} // namespace

void AfterFirstPaint(QObject* context, std::function<void()> then,
                     std::chrono::milliseconds latest) {
    new FirstPaintWatch(context, std::move(then), latest);
}
