// The real player (offscreen, on the recording sequencer stand-in) with its media controls
// on a private bus, and a second connection to that bus that calls them as a desktop would.
#pragma once

#include "mpris/media_controls.h"
#include "player_fixture.h"
#include "private_bus.h"
#include "signal_recorder.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <cmath>
#include <functional>
#include <memory>

inline const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

class MediaControlsTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ASSERT_FALSE(Bus.Address.isEmpty()) << "dbus-daemon did not start";
        PlayerBus = Bus.Connect(QStringLiteral("player"));
        Client = Bus.Connect(QStringLiteral("desktop"));
        ASSERT_TRUE(PlayerBus.isConnected());
        ASSERT_TRUE(Client.isConnected());
        ASSERT_TRUE(Recorder.Listen(Client));
    }

    void TearDown() override {
        Controls.reset();
        PlayerTest::TearDown();
    }

    // The player started, with its controls on the bus.
    void StartWithControls() {
        Start();
        Controls = std::make_unique<MediaControls>(Player());
        ASSERT_TRUE(Controls->Start(PlayerBus));
        Settle();
        Recorder.Changes.clear();
    }

    // Handles what is waiting: the calls' answers, the commands they give, the signals.
    static void Settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    // Waits (without limiting how long the machine takes, within reason) until done is true.
    static bool WaitFor(const std::function<bool()>& done) {
        return WaitUntil(done, 20000, {.SliceMs = 20, .RestMs = 1});
    }

    // A method call from the desktop; the answer, with the commands it gives carried out.
    QDBusMessage Call(const QString& interface, const QString& member,
                      const QList<QVariant>& args = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(MediaControls::BusName),
            QString::fromLatin1(MediaControls::ObjectPath), interface, member);
        call.setArguments(args);
        QDBusPendingCall pending = Client.asyncCall(call);
        EXPECT_TRUE(WaitFor([&pending] { return pending.isFinished(); })) << member.toStdString();
        Settle();
        return pending.reply();
    }

    QDBusMessage CallPlayer(const char* member) {
        return Call(PlayerInterface, QString::fromLatin1(member));
    }

    QVariant Get(const QString& interface, const char* name) {
        const QDBusMessage reply =
            Call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                 {interface, QString::fromLatin1(name)});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << name << " " << reply.errorMessage().toStdString();
        if (reply.arguments().isEmpty())
            return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

    QDBusMessage Set(const QString& interface, const char* name, const QVariant& value) {
        return Call(
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
            {interface, QString::fromLatin1(name), QVariant::fromValue(QDBusVariant(value))});
    }

    static QVariantMap Map(const QVariant& value) {
        if (value.canConvert<QDBusArgument>())
            return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
        return value.toMap();
    }

    static QString TrackId(const QVariantMap& metadata) {
        const QVariant id = metadata.value(QStringLiteral("mpris:trackid"));
        if (id.canConvert<QDBusObjectPath>())
            return id.value<QDBusObjectPath>().path();
        return {};
    }

    QVariantMap Metadata() { return Map(Get(PlayerInterface, "Metadata")); }
    QString Status() { return Get(PlayerInterface, "PlaybackStatus").toString(); }

    // The values of name in the PropertiesChanged signals received so far.
    std::vector<QVariant> Told(const char* name) {
        Settle();
        std::vector<QVariant> values;
        for (const auto& change : Recorder.Changes) {
            if (change.Interface == PlayerInterface && change.Values.contains(QLatin1String(name)))
                values.push_back(change.Values.value(QLatin1String(name)));
        }
        return values;
    }

    // Waits until the last change told of name is value: the signal comes through the bus
    // daemon, which a busy machine may hold back longer than one Settle.
    bool ToldAtLast(const char* name, double value) {
        return WaitFor([&] {
            const std::vector<QVariant> told = Told(name);
            return !told.empty() && std::fabs(told.back().toDouble() - value) < 1e-9;
        });
    }

    PrivateBus Bus;
    QDBusConnection PlayerBus{QString()};
    QDBusConnection Client{QString()};
    SignalRecorder Recorder;
    std::unique_ptr<MediaControls> Controls;
};
