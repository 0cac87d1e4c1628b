// Records the PropertiesChanged signals that the player's object sends.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <vector>

class SignalRecorder : public QObject {
    Q_OBJECT
public:
    bool Listen(QDBusConnection& bus) {
        return bus.connect(QString(), QStringLiteral("/org/mpris/MediaPlayer2"),
                           QStringLiteral("org.freedesktop.DBus.Properties"),
                           QStringLiteral("PropertiesChanged"), this,
                           SLOT(Changed(QString, QVariantMap, QStringList)));
    }

    struct Change {
        QString Interface;
        QVariantMap Values;
    };
    std::vector<Change> Changes;

public slots:
    void Changed(const QString& interface, const QVariantMap& values, const QStringList&) {
        Changes.push_back({interface, values});
    }
};
