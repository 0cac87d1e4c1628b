#include "platform/window/window_system.h"

#include <QAccessible>
#include <QByteArray>
#include <QGuiApplication>
#include <QString>

void ChooseWindowSystem() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    // Wayland stays the fallback should the X server not answer.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                                   ? QByteArrayLiteral("xcb")
                                   : QByteArrayLiteral("xcb;wayland"));
}

bool WindowPositionsKnown() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void StartAccessibility() {
    // The platform makes its bridge on the first question asked of it.
    QAccessible::isActive();
}
