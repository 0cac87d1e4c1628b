#include "platform/mci/ui_wake.h"

#include <QCoreApplication>

#include <utility>

namespace {

QEvent::Type WakeType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace

UiWake::UiWake(std::function<void()> call) : Call(std::move(call)) {}

UiWake::~UiWake() {
    delete Ready.exchange(nullptr);
}

void UiWake::Arm() {
    if (Ready.load() == nullptr)
        delete Ready.exchange(new QEvent(WakeType()));
}

void UiWake::Post() {
    if (QEvent* event = Ready.exchange(nullptr))
        QCoreApplication::postEvent(this, event);
}

bool UiWake::event(QEvent* event) {
    if (event->type() != WakeType())
        return QObject::event(event);
    Call();
    return true;
}
