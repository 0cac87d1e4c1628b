// Records the PropertiesChanged and Seeked signals that the player's object sends.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <vector>

// Listen subscribes this object on a bus connection, and the slots then append what arrives, in
// order, to two lists that nothing here empties; delivery needs a running event loop.
class SignalRecorder : public QObject {
    Q_OBJECT
public:
    // The empty service name matches any sender on the bus. False means a subscription failed; if
    // the first fails, Seeked is not tried.
    bool Listen(QDBusConnection& bus) {
        return bus.connect(QString(), QStringLiteral("/org/mpris/MediaPlayer2"),
                           QStringLiteral("org.freedesktop.DBus.Properties"),
                           QStringLiteral("PropertiesChanged"), this,
                           SLOT(Changed(QString, QVariantMap, QStringList))) &&
               bus.connect(QString(), QStringLiteral("/org/mpris/MediaPlayer2"),
                           QStringLiteral("org.mpris.MediaPlayer2.Player"),
                           QStringLiteral("Seeked"), this, SLOT(Moved(qlonglong)));
    }

    struct Change {
        QString Interface;
        QVariantMap Values;
    };
    std::vector<Change> Changes;
    std::vector<qlonglong> Seeks; // each Seeked signal's position

public slots:
    // The unnamed list, properties invalidated without their new value, is not recorded.
    void Changed(const QString& interface, const QVariantMap& values, const QStringList&) {
        Changes.push_back({interface, values});
    }
    void Moved(qlonglong position) { Seeks.push_back(position); }
};
