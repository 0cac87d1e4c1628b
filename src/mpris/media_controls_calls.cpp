// The media controls' player methods and the Properties interface.
#include "mpris/media_controls.h"

#include "mpris/mpris_names.h"
#include "mpris/player_state.h"

#include "platform/mci/sequencer_settings.h"
#include "platform/shell/file_attributes.h"
#include "platform/shell/file_name.h"
#include "platform/text/display_text.h"
#include "platform/text/max_path.h"
#include "player/t_sonavert_dlg_client.h"
#include "sequencer/t_midi.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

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
        if (Player)
            QueueCommand(member);
        return true;
    }
    if (member == QLatin1String("Seek") || member == QLatin1String("SetPosition")) {
        RunSeek(message);
        return true;
    }
    if (member != QLatin1String("OpenUri"))
        return false;
    const QList<QVariant> args = message.arguments();
    const QUrl url(args.isEmpty() ? QString() : args.first().toString());
    const std::string bytes = PathFromUrl(url);
    const QByteArray path(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (path.isEmpty() || UpperExtension(path.constData()) != ".MDD") {
        Bus.send(message.createErrorReply(InvalidArgs, QStringLiteral("Not a play list file: ") +
                                                           url.toString()));
        return true;
    }
    if (static_cast<std::size_t>(path.size()) >= MAX_PATH) {
        Bus.send(message.createErrorReply(InvalidArgs, QStringLiteral("Path too long")));
        return true;
    }
    // A missing list is an error to the caller too; the player tells the user either way, and
    // keeps its list.
    if (FileExists(path.constData()))
        Bus.send(message.createReply());
    else
        Bus.send(message.createErrorReply(InvalidArgs, QStringLiteral("No such play list file: ") +
                                                           url.toString()));
    QTimer::singleShot(0, this, [this, path] {
        if (Player)
            Player->OpenList(path.constData());
    });
    return true;
}

void MediaControls::QueueCommand(const QString& member) {
    if (!Queued.empty() && Queued.back().Member == member)
        ++Queued.back().Count;
    else
        Queued.push_back({member, 1});
    // Kinds that take turns without end (Next, Previous, Next, ...) are carried out now and
    // then, so the queue stays small.
    constexpr std::size_t MostRuns = 32;
    if (Queued.size() >= MostRuns) {
        RunQueuedCommands();
        return;
    }
    if (RunPending)
        return;
    RunPending = true;
    QTimer::singleShot(0, this, [this] { RunQueuedCommands(); });
}

void MediaControls::RunQueuedCommands() {
    RunPending = false;
    std::vector<QueuedCommand> runs;
    runs.swap(Queued);
    for (const QueuedCommand& run : runs) {
        if (!Player)
            return;
        // Each is judged as the player stands when it runs, as a button is when pressed.
        if (run.Member == QLatin1String("Next")) {
            if (ButtonEnabled(*Player, TSonavertDlgClient::IdNext))
                Player->CmNextRepeated(run.Count);
            continue;
        }
        if (run.Member == QLatin1String("Previous")) {
            Player->CmPrevRepeated(run.Count);
            continue;
        }
        // PlayPause: the first may start the list, then each pauses or resumes in turn; Play,
        // Pause and Stop do nothing once done.
        int times = 1;
        if (run.Member == QLatin1String("PlayPause"))
            times = run.Count <= 2 ? run.Count : 2 + (run.Count - 2) % 2;
        for (int i = 0; i < times && Player; ++i) {
            if (auto command = Command(*Player, run.Member))
                command(*Player);
        }
    }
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
    if (interface == PlayerInterface && name == QLatin1String("Rate")) {
        WriteRate(message, args.value(2).value<QDBusVariant>().variant());
        return;
    }
    const bool volume = interface == PlayerInterface && name == QLatin1String("Volume");
    if (interface != PlayerInterface || (name != QLatin1String("Shuffle") && !volume)) {
        Bus.send(message.createErrorReply(ReadOnly, name + QStringLiteral(" is read-only")));
        return;
    }
    const QVariant value = args.value(2).value<QDBusVariant>().variant();
    if (volume) {
        SetVolume(message, value);
        return;
    }
    if (value.typeId() != QMetaType::Bool) {
        Bus.send(message.createErrorReply(InvalidArgs, QStringLiteral("Shuffle is a boolean")));
        return;
    }
    Bus.send(message.createReply());
    // Shuffle is the Random mode: the mode button turns it either way.
    if (Player && Player->View().RandomMode() != value.toBool())
        Player->CmPlayMode();
}

void MediaControls::RunSeek(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    const bool absolute = message.member() == QLatin1String("SetPosition");
    const QVariant amount = args.value(absolute ? 1 : 0);
    if (amount.typeId() != QMetaType::LongLong) {
        Bus.send(message.createErrorReply(InvalidArgs, QStringLiteral("A position is an int64")));
        return;
    }
    Bus.send(message.createReply());
    // After the commands that came before it, as a property read is.
    if (!Queued.empty())
        RunQueuedCommands();
    MciSongTimes times;
    if (!Player || !Player->View().SongOpen() || !Player->View().SongTimes(times))
        return; // CanSeek is false: nothing to do
    const qint64 value = amount.toLongLong();
    if (!absolute) {
        // Past the end is the song's end (and so the next song); before the start, the start.
        const qint64 position =
            value > 0 && times.Position > std::numeric_limits<qint64>::max() - value
                ? std::numeric_limits<qint64>::max()
                : times.Position + value;
        Player->SeekTo(position);
        return;
    }
    // A position for a song no longer playing, or outside the song, is passed over.
    const QString track = args.value(0).value<QDBusObjectPath>().path();
    if (track != TrackId() || value < 0 || value > times.Length)
        return;
    Player->SeekTo(value);
}

void MediaControls::WriteRate(const QDBusMessage& message, const QVariant& value) {
    bool number = false;
    const double rate = value.toDouble(&number);
    if (!number || value.typeId() != QMetaType::Double || !std::isfinite(rate)) {
        Bus.send(message.createErrorReply(InvalidArgs, QStringLiteral("Rate is a double")));
        return;
    }
    // No rate of 0: it stands for a pause.
    if (rate == 0.0) {
        Bus.send(message.createReply());
        QueueCommand(QStringLiteral("Pause"));
        return;
    }
    if (rate < MciService::MinRate || rate > MciService::MaxRate) {
        Bus.send(message.createErrorReply(InvalidArgs, QStringLiteral("Rate is from %1 to %2")
                                                           .arg(MciService::MinRate)
                                                           .arg(MciService::MaxRate)));
        return;
    }
    Bus.send(message.createReply());
    if (!Queued.empty())
        RunQueuedCommands();
    if (Player)
        Player->SetRate(rate);
}

void MediaControls::SetVolume(const QDBusMessage& message, const QVariant& value) {
    if (value.typeId() != QMetaType::Double) {
        Bus.send(message.createErrorReply(InvalidArgs, QStringLiteral("Volume is a double")));
        return;
    }
    Bus.send(message.createReply());
    // Below nothing is silence, and the synthesiser goes no higher than twice its own gain.
    const double asked = std::clamp(value.toDouble(), 0.0, SequencerSettings::MaxVolume / 100.0);
    const auto percent = static_cast<unsigned>(std::lround(asked * 100.0));
    if (Player && Player->Volume() != percent)
        Player->SetVolume(percent);
}
