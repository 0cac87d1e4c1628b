#include "mpris/media_controls.h"

#include "mpris/mpris_names.h"
#include "mpris/player_state.h"

#include "app/program_entry.h"
#include "app/t_sonavert_app.h"
#include "platform/text/display_text.h"
#include "player/t_sonavert_dlg_client.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <string>

namespace {

using MprisNames::PlayerInterface;
using MprisNames::RootInterface;
using MprisNames::UnknownMethod;
using PlayerState::ButtonEnabled;
using PlayerState::Paused;
using PlayerState::SongOpen;
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString IntrospectableInterface = QStringLiteral("org.freedesktop.DBus.Introspectable");

const char* const Introspection = R"(<node>
 <interface name="org.freedesktop.DBus.Introspectable">
  <method name="Introspect"><arg name="xml" type="s" direction="out"/></method>
 </interface>
 <interface name="org.freedesktop.DBus.Properties">
  <method name="Get"><arg name="interface" type="s" direction="in"/><arg name="name" type="s" direction="in"/><arg name="value" type="v" direction="out"/></method>
  <method name="GetAll"><arg name="interface" type="s" direction="in"/><arg name="properties" type="a{sv}" direction="out"/></method>
  <method name="Set"><arg name="interface" type="s" direction="in"/><arg name="name" type="s" direction="in"/><arg name="value" type="v" direction="in"/></method>
  <signal name="PropertiesChanged"><arg name="interface" type="s"/><arg name="changed" type="a{sv}"/><arg name="invalidated" type="as"/></signal>
 </interface>
 <interface name="org.mpris.MediaPlayer2">
  <method name="Raise"/>
  <method name="Quit"/>
  <property name="CanQuit" type="b" access="read"/>
  <property name="CanRaise" type="b" access="read"/>
  <property name="HasTrackList" type="b" access="read"/>
  <property name="Identity" type="s" access="read"/>
  <property name="DesktopEntry" type="s" access="read"/>
  <property name="SupportedUriSchemes" type="as" access="read"/>
  <property name="SupportedMimeTypes" type="as" access="read"/>
 </interface>
 <interface name="org.mpris.MediaPlayer2.Player">
  <method name="Next"/>
  <method name="Previous"/>
  <method name="Pause"/>
  <method name="PlayPause"/>
  <method name="Stop"/>
  <method name="Play"/>
  <method name="Seek"><arg name="offset" type="x" direction="in"/></method>
  <method name="SetPosition"><arg name="track" type="o" direction="in"/><arg name="position" type="x" direction="in"/></method>
  <method name="OpenUri"><arg name="uri" type="s" direction="in"/></method>
  <signal name="Seeked"><arg name="position" type="x"/></signal>
  <property name="PlaybackStatus" type="s" access="read"/>
  <property name="LoopStatus" type="s" access="read"/>
  <property name="Rate" type="d" access="readwrite"/>
  <property name="MinimumRate" type="d" access="read"/>
  <property name="MaximumRate" type="d" access="read"/>
  <property name="Volume" type="d" access="readwrite"/>
  <property name="Shuffle" type="b" access="readwrite"/>
  <property name="Metadata" type="a{sv}" access="read"/>
  <property name="CanGoNext" type="b" access="read"/>
  <property name="CanGoPrevious" type="b" access="read"/>
  <property name="CanPlay" type="b" access="read"/>
  <property name="CanPause" type="b" access="read"/>
  <property name="Position" type="x" access="read"/>
  <property name="CanSeek" type="b" access="read"/>
  <property name="CanControl" type="b" access="read"/>
 </interface>
</node>
)";

// Play resumes a paused song as the Pause button does, else starts as the Play button does.
// A song playing can be played: Play then changes nothing, and desktops and playerctl take a
// false here for a player with nothing to play, and leave it out of play-pause and metadata.
bool CanPlay(const TSonavertDlgClient& player) {
    if (Paused(player))
        return ButtonEnabled(player, TSonavertDlgClient::IdPause);
    return SongOpen(player) || ButtonEnabled(player, TSonavertDlgClient::IdPlay);
}

bool CanPause(const TSonavertDlgClient& player) {
    return SongOpen(player) && ButtonEnabled(player, TSonavertDlgClient::IdPause);
}

// Each start of a song is a track of its own, so that a seek meant for one is not taken by
// the next.
QString SongTrackId(const PlayerView& view) {
    return QStringLiteral("/io/github/sonavert/Sonavert/song/%1").arg(view.SongStarts());
}

bool CanSeek(const TSonavertDlgClient& player) {
    MciSongTimes times;
    return SongOpen(player) && player.View().SongTimes(times);
}

QVariantMap Metadata(const TSonavertDlgClient& player) {
    QVariantMap data;
    if (!SongOpen(player)) {
        data.insert(
            QStringLiteral("mpris:trackid"),
            QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/TrackList/NoTrack")));
        return data;
    }
    const PlayerView view = player.View();
    data.insert(QStringLiteral("mpris:trackid"),
                QVariant::fromValue(QDBusObjectPath(SongTrackId(view))));
    // The title as the strip shows it: decoded by itself, perhaps Shift-JIS.
    data.insert(QStringLiteral("xesam:title"),
                QString::fromStdString(JoinedText({view.SongTitle()})));
    // The song's words, for a desktop that shows them beside the song.
    if (const std::string words = view.SongWords(); !words.empty())
        data.insert(QStringLiteral("xesam:asText"), QString::fromStdString(words));
    if (MciSongTimes times; view.SongTimes(times))
        data.insert(QStringLiteral("mpris:length"), QVariant::fromValue(qint64{times.Length}));
    if (const char* list = view.ListTitle()) {
        const std::string file = view.SongFile();
        data.insert(
            QStringLiteral("xesam:url"),
            QUrl::fromLocalFile(QString::fromStdString(JoinedText({file.c_str()}))).toString());
        data.insert(QStringLiteral("xesam:album"), QString::fromStdString(JoinedText({list})));
    }
    return data;
}

} // namespace

MediaControls::MediaControls(TSonavertDlgClient& player) : Player(&player) {
    Player->Watcher = [this](TSonavertDlgClient::Change change) {
        using Change = TSonavertDlgClient::Change;
        Watch(change == Change::Closing ? 1 : change == Change::Seeked ? 2 : 0);
    };
}

MediaControls::~MediaControls() {
    if (Player)
        Player->Watcher = nullptr;
    if (OnBus) {
        Bus.unregisterObject(QString::fromLatin1(ObjectPath));
        Bus.unregisterService(QString::fromLatin1(BusName));
    }
}

bool MediaControls::Start(const QDBusConnection& bus) {
    if (OnBus || !Player || !bus.isConnected())
        return OnBus;
    Bus = bus;
    if (!Bus.registerService(QString::fromLatin1(BusName)))
        return false;
    if (!Bus.registerVirtualObject(QString::fromLatin1(ObjectPath), this)) {
        Bus.unregisterService(QString::fromLatin1(BusName));
        return false;
    }
    Published = PlayerProperties();
    Published.remove(QStringLiteral("Position"));
    OnBus = true;
    return true;
}

void MediaControls::Watch(int change) {
    if (change == 1) {
        // The player is going: the controls stay on the bus with nothing to control.
        Player->Watcher = nullptr;
        Player = nullptr;
        if (OnBus) {
            Bus.unregisterObject(QString::fromLatin1(ObjectPath));
            Bus.unregisterService(QString::fromLatin1(BusName));
            OnBus = false;
        }
        return;
    }
    if (change == 2) {
        // Where the song now is, at once: a desktop moves its position bar by it.
        if (OnBus) {
            QDBusMessage signal = QDBusMessage::createSignal(
                QString::fromLatin1(ObjectPath), PlayerInterface, QStringLiteral("Seeked"));
            signal << Position();
            Bus.send(signal);
        }
        return;
    }
    // Told once the command has run its course: a press passes through states (busy, closed
    // between two songs) that nobody needs to hear about.
    if (PublishPending || !OnBus)
        return;
    PublishPending = true;
    QTimer::singleShot(0, this, [this] { Publish(); });
}

qint64 MediaControls::Position() const {
    MciSongTimes times;
    if (!Player || !Player->View().SongTimes(times))
        return 0;
    return times.Position;
}

void MediaControls::Publish() {
    PublishPending = false;
    if (!OnBus || !Player)
        return;
    QVariantMap now = PlayerProperties();
    // Position moves all the time: the desktop asks for it, it is never told.
    now.remove(QStringLiteral("Position"));
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (Published.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    Published = now;
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(ObjectPath), PropertiesInterface, QStringLiteral("PropertiesChanged"));
    signal << PlayerInterface << changed << QStringList();
    Bus.send(signal);
}

QString MediaControls::TrackId() const {
    return Player ? SongTrackId(Player->View()) : QString();
}

QVariantMap MediaControls::RootProperties() const {
    return {
        {QStringLiteral("CanQuit"), true},
        {QStringLiteral("CanRaise"), true},
        {QStringLiteral("HasTrackList"), false},
        {QStringLiteral("Identity"), QStringLiteral("Sonavert")},
        {QStringLiteral("DesktopEntry"), QStringLiteral(SONAVERT_APP_ID)},
        {QStringLiteral("SupportedUriSchemes"), QStringList{QStringLiteral("file")}},
        {QStringLiteral("SupportedMimeTypes"), QStringList{QStringLiteral(SONAVERT_LIST_TYPE)}},
    };
}

QVariantMap MediaControls::PlayerProperties() const {
    if (!Player)
        return {};
    const TSonavertDlgClient& player = *Player;
    return {
        {QStringLiteral("PlaybackStatus"), Paused(player)     ? QStringLiteral("Paused")
                                           : SongOpen(player) ? QStringLiteral("Playing")
                                                              : QStringLiteral("Stopped")},
        {QStringLiteral("LoopStatus"), QStringLiteral("None")},
        {QStringLiteral("Rate"), player.View().Rate()},
        {QStringLiteral("MinimumRate"), MciService::MinRate},
        {QStringLiteral("MaximumRate"), MciService::MaxRate},
        // The built-in synthesiser's volume, as the settings sheet's slider sets it.
        {QStringLiteral("Volume"), player.View().Volume()},
        {QStringLiteral("Shuffle"), player.View().RandomMode()},
        {QStringLiteral("Metadata"), Metadata(player)},
        {QStringLiteral("CanGoNext"), ButtonEnabled(player, TSonavertDlgClient::IdNext)},
        {QStringLiteral("CanGoPrevious"), ButtonEnabled(player, TSonavertDlgClient::IdPrev)},
        {QStringLiteral("CanPlay"), CanPlay(player)},
        {QStringLiteral("CanPause"), CanPause(player)},
        {QStringLiteral("Position"), Position()},
        {QStringLiteral("CanSeek"), CanSeek(player)},
        {QStringLiteral("CanControl"), true},
    };
}

QString MediaControls::introspect(const QString& path) const {
    // Only the object itself: Qt adds the nodes above it.
    if (path != QLatin1String(ObjectPath))
        return {};
    QString xml = QString::fromLatin1(Introspection);
    // Qt wraps what this answers in a node of its own.
    xml.remove(QStringLiteral("<node>\n")).remove(QStringLiteral("</node>\n"));
    return xml;
}

bool MediaControls::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
    if (message.path() != QLatin1String(ObjectPath))
        return false;
    // Every call is carried out on the player's own thread, and the answer sent from there.
    if (QThread::currentThread() != thread())
        QMetaObject::invokeMethod(
            this, [this, message] { Handle(message); }, Qt::QueuedConnection);
    else
        Handle(message);
    return true;
}

void MediaControls::Handle(const QDBusMessage& message) {
    const QString interface = message.interface();
    const QString member = message.member();
    if (interface == PropertiesInterface) {
        // A read behind a burst of commands sees the player where the burst left it: the
        // burst is carried out first, as one, so the answer still comes at once.
        if (!Queued.empty())
            RunQueuedCommands();
        HandleProperties(message);
        return;
    }
    if (interface == IntrospectableInterface && member == QLatin1String("Introspect")) {
        Bus.send(message.createReply(QString::fromLatin1(Introspection)));
        return;
    }
    if ((interface.isEmpty() || interface == RootInterface) &&
        (member == QLatin1String("Raise") || member == QLatin1String("Quit"))) {
        Bus.send(message.createReply());
        if (!Player || !Player->App)
            return;
        TSonavertApp* app = Player->App;
        if (member == QLatin1String("Raise")) {
            ComeForward(*app);
        } else {
            // As the close box: the settings are written as the window closes. A dialog that
            // is open keeps the player, as it keeps the close box from closing it.
            QTimer::singleShot(0, this, [app] {
                TWindow* frame = app->GetMainWindow();
                if (!QApplication::activeModalWidget() && frame && frame->GetHandle())
                    frame->GetHandle()->close();
            });
        }
        return;
    }
    if ((interface.isEmpty() || interface == PlayerInterface) && RunPlayerMethod(message))
        return;
    Bus.send(message.createErrorReply(UnknownMethod, QStringLiteral("No such method: ") + member));
}
