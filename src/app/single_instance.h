// One player at a time. The running player listens on a local socket named after its main
// window's class, the user and the user's session (its runtime folder); a second start
// connects, asks it to come forward and ends.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

class SingleInstance : public QObject {
public:
    // name: the main frame's class name; the user id is added to it.
    explicit SingleInstance(const QString& name);
    ~SingleInstance() override;

    // True when a running player answered and was asked to come forward.
    bool BringRunningForward();
    // True when a player listens, without asking it anything.
    bool AnyRunning() const;
    // Starts listening, so later starts find this one; false when another player took the
    // name first (then BringRunningForward reaches it).
    bool Listen(std::function<void()> comeForward);

    QString SocketName() const { return Name; }

private:
    QString Name;
    std::unique_ptr<QLocalServer> Server;
    std::function<void()> ComeForward;
};
