// A session bus of the test's own: a dbus-daemon started for it, so that no test reaches a
// bus of the user's, and the tests also run where there is none (CI, as root).
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

class PrivateBus {
public:
    PrivateBus() {
        Daemon.setProgram(QStringLiteral("dbus-daemon"));
        Daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                             QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        Daemon.setProcessChannelMode(QProcess::SeparateChannels);
        Daemon.start();
        if (!Daemon.waitForStarted(10000))
            return;
        while (!Daemon.canReadLine() && Daemon.waitForReadyRead(10000)) {
        }
        Address = QString::fromUtf8(Daemon.readLine()).trimmed();
    }

    ~PrivateBus() {
        for (const QString& name : Names)
            QDBusConnection::disconnectFromBus(name);
        if (Daemon.state() != QProcess::NotRunning) {
            Daemon.terminate();
            if (!Daemon.waitForFinished(5000)) {
                Daemon.kill();
                Daemon.waitForFinished();
            }
        }
    }

    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // A connection of its own to the bus, by a name of the test's choosing.
    QDBusConnection Connect(const QString& name) {
        Names.push_back(name);
        return QDBusConnection::connectToBus(Address, name);
    }

    QString Address;

private:
    QProcess Daemon;
    QStringList Names;
};
