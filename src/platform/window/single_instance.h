// One player at a time per user session, found by its main window's class name. The running
// player listens on a socket file in the user's own runtime folder ($XDG_RUNTIME_DIR, or a
// private folder of the user's made for it); a second start connects, asks it to come forward
// and ends.
//
// Only the user reaches the channel: the folder must be the user's and closed to others, and
// each side checks the other's credentials, so the second start talks only to a player of its
// own user and the player answers only its own user. The name belongs to whoever holds the lock
// file beside the socket, so a socket a crashed player left behind is replaced by the next
// start alone, never by two at once. The player reads requests as they arrive, with a short
// deadline per client and a cap on clients at once: a silent client never holds it up.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QSocketNotifier;

class SingleInstance : public QObject {
public:
    // className: the main frame's class name.
    explicit SingleInstance(const QString& className);
    ~SingleInstance() override;

    // True when a running player of this user answered and was asked to come forward. While
    // another start holds the name but is not listening yet, waits for it a little.
    bool BringRunningForward() const;
    // True when a player of this user listens, without asking it anything.
    bool AnyRunning() const;
    // Starts listening, so later starts find this one; false when another player holds the
    // name (then BringRunningForward reaches it), or when no folder safe for the channel was
    // found (then this player runs on its own).
    bool Listen(std::function<void()> comeForward);

    // Where the socket lives; empty when no folder safe for it was found.
    const std::string& SocketPath() const { return Socket; }

private:
    class Client;

    int Connect() const;
    bool NameHeld() const;
    void Accept();
    void Drop(Client* client);
    void Answered(Client* client);

    std::string Socket;   // the socket file
    std::string LockFile; // beside it: held by the player that owns the name
    int Server = -1;
    int Lock = -1;
    QSocketNotifier* Notifier = nullptr;
    std::vector<Client*> Clients; // the oldest first; children of this object
    std::function<void()> ComeForward;
};
