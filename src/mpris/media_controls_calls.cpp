// The media controls' player methods and the Properties interface.
#include "mpris/media_controls.h"

#include "mpris/mpris_names.h"
#include "mpris/player_state.h"

#include "platform/shell/file_name.h"
#include "platform/text/max_path.h"
#include "player/t_sonavert_dlg_client.h"
#include "sequencer/t_midi.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>

namespace {

using MprisNames::PlayerInterface;
using MprisNames::RootInterface;
using PlayerState::ButtonEnabled;
using PlayerState::Paused;
using PlayerState::Playing;
const QString InvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString UnknownProperty = QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty");
const QString ReadOnly = QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly");

// The command a method gives, or none where the button it stands for is disabled.
std::function<void(TSonavertDlgClient&)> Command(const TSonavertDlgClient& player,
                                                 const QString& member) {
    using C = TSonavertDlgClient;
    const bool pauseEnabled = ButtonEnabled(player, C::IdPause);
    if (member == QLatin1String("Play")) {
        if (Paused(player))
            return pauseEnabled ? &C::CmPause : nullptr;
        return ButtonEnabled(player, C::IdPlay) && !Playing(player) ? &C::CmPlay : nullptr;
    }
    if (member == QLatin1String("Pause"))
        return Playing(player) && pauseEnabled ? &C::CmPause : nullptr;
    if (member == QLatin1String("PlayPause")) {
        if (Playing(player) || Paused(player))
            return pauseEnabled ? &C::CmPause : nullptr;
        return ButtonEnabled(player, C::IdPlay) ? &C::CmPlay : nullptr;
    }
    if (member == QLatin1String("Stop"))
        return ButtonEnabled(player, C::IdStop) ? &C::CmStop : nullptr;
    if (member == QLatin1String("Next"))
        return ButtonEnabled(player, C::IdNext) ? &C::CmNext : nullptr;
    if (member == QLatin1String("Previous"))
        return ButtonEnabled(player, C::IdPrev) ? &C::CmPrev : nullptr;
    return nullptr;
}

bool IsTransport(const QString& member) {
    for (const char* name : {"Play", "Pause", "PlayPause", "Stop", "Next", "Previous"}) {
        if (member == QLatin1String(name))
            return true;
    }
    return false;
}

} // namespace

bool MediaControls::RunPlayerMethod(const QDBusMessage& message) {
    const QString member = message.member();
    if (IsTransport(member)) {
        // Answered first: a command may open a message box, whose loop would hold the answer.
        Bus.send(message.createReply());
        if (!Player)
            return true;
        if (auto command = Command(*Player, member)) {
            QTimer::singleShot(0, this, [this, command] {
                if (Player)
                    command(*Player);
            });
        }
        return true;
    }
    if (member == QLatin1String("Seek") || member == QLatin1String("SetPosition")) {
        Bus.send(message.createReply()); // CanSeek is false: nothing to do
        return true;
    }
    if (member != QLatin1String("OpenUri"))
        return false;
    const QList<QVariant> args = message.arguments();
    const QUrl url(args.isEmpty() ? QString() : args.first().toString());
    const QByteArray path = url.isLocalFile() ? url.toLocalFile().toUtf8() : QByteArray();
    if (path.isEmpty() || UpperExtension(path.constData()) != ".MDD") {
        Bus.send(message.createErrorReply(InvalidArgs, QStringLiteral("Not a play list file: ") +
                                                           url.toString()));
        return true;
    }
    if (static_cast<std::size_t>(path.size()) >= MAX_PATH) {
        Bus.send(message.createErrorReply(InvalidArgs, QStringLiteral("Path too long")));
        return true;
    }
    Bus.send(message.createReply());
    QTimer::singleShot(0, this, [this, path] {
        if (Player)
            Player->OpenList(path.constData());
    });
    return true;
}

void MediaControls::HandleProperties(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    const QString interface = args.value(0).toString();
    QVariantMap properties;
    if (interface == RootInterface)
        properties = RootProperties();
    else if (interface == PlayerInterface)
        properties = PlayerProperties();
    else {
        Bus.send(message.createErrorReply(InvalidArgs,
                                          QStringLiteral("No such interface: ") + interface));
        return;
    }
    const QString member = message.member();
    if (member == QLatin1String("GetAll")) {
        Bus.send(message.createReply(properties));
        return;
    }
    const QString name = args.value(1).toString();
    if (!properties.contains(name)) {
        Bus.send(
            message.createErrorReply(UnknownProperty, QStringLiteral("No such property: ") + name));
        return;
    }
    if (member == QLatin1String("Get")) {
        Bus.send(message.createReply(QVariant::fromValue(QDBusVariant(properties.value(name)))));
        return;
    }
    if (member != QLatin1String("Set")) {
        Bus.send(message.createErrorReply(MprisNames::UnknownMethod,
                                          QStringLiteral("No such method: ") + member));
        return;
    }
    if (interface != PlayerInterface || name != QLatin1String("Shuffle")) {
        Bus.send(message.createErrorReply(ReadOnly, name + QStringLiteral(" is read-only")));
        return;
    }
    const QVariant value = args.value(2).value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::Bool) {
        Bus.send(message.createErrorReply(InvalidArgs, QStringLiteral("Shuffle is a boolean")));
        return;
    }
    Bus.send(message.createReply());
    // Shuffle is the Random mode: the mode button turns it either way.
    if (Player && Player->View().RandomMode() != value.toBool())
        Player->CmPlayMode();
}
