// The desktop's media controls: the player on the session bus as an MPRIS 2 media player, so
// that media keys, panels and playerctl can start, pause, stop and skip songs and show the
// song playing. It works the player only through the commands its buttons give, and refuses
// what a disabled button would refuse; it follows the player's state through its watcher.
#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QVariantMap>
#include <vector>

class TSonavertDlgClient;

class MediaControls : public QDBusVirtualObject {
public:
    static constexpr const char* BusName = "org.mpris.MediaPlayer2.sonavert";
    static constexpr const char* ObjectPath = "/org/mpris/MediaPlayer2";

    // Watches player from now on; nothing is on the bus before Start.
    explicit MediaControls(TSonavertDlgClient& player);
    ~MediaControls() override;
    MediaControls(const MediaControls&) = delete;
    MediaControls& operator=(const MediaControls&) = delete;

    // Takes the bus name and puts the object on the bus. False, and nothing on the bus, when
    // there is no bus or another player holds the name already.
    bool Start(const QDBusConnection& bus);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    // The properties of each interface as they are now.
    QVariantMap RootProperties() const;
    QVariantMap PlayerProperties() const;

private:
    void Handle(const QDBusMessage& message);
    void HandleProperties(const QDBusMessage& message);
    // Sets the synthesiser's volume from a Set of Volume, 1.0 its own gain.
    void SetVolume(const QDBusMessage& message, const QVariant& value);
    // Runs a player method; false when the interface has no such method.
    bool RunPlayerMethod(const QDBusMessage& message);
    // Transport commands wait for the calls that came with them, and a burst is carried out
    // as the buttons pressed as often would end, but at the cost of one: Next and Previous by
    // their count, PlayPause by its count's turns, the others once. A property read waiting
    // behind them has them carried out first, and is answered at once after.
    void QueueCommand(const QString& member);
    void RunQueuedCommands();
    void Watch(int change);
    // The song's track id, as its metadata gives it.
    QString TrackId() const;
    // Seek and SetPosition; the Rate property written.
    void RunSeek(const QDBusMessage& message);
    void WriteRate(const QDBusMessage& message, const QVariant& value);
    // Microseconds into the song playing now, as the sequencer has played it; 0 when none.
    qint64 Position() const;
    // Sends PropertiesChanged for what changed since the last time.
    void Publish();

    TSonavertDlgClient* Player;
    QDBusConnection Bus{QString()};
    bool OnBus = false;
    bool PublishPending = false;
    QVariantMap Published;
    struct QueuedCommand {
        QString Member;
        int Count;
    };
    std::vector<QueuedCommand> Queued; // runs of the same command, in the order called
    bool RunPending = false;
};
