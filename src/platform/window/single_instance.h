// One player at a time, found by its main window's class name. The running player listens
// on a local socket named after that class, the user and the user's session (its runtime
// folder); a second start connects, asks it to come forward and ends. The socket lives in the
// abstract namespace, so a player that crashed leaves nothing behind.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

class QSocketNotifier;

class SingleInstance : public QObject {
public:
    // className: the main frame's class name.
    explicit SingleInstance(const QString& className);
    ~SingleInstance() override;

    // True when a running player answered and was asked to come forward.
    bool BringRunningForward() const;
    // True when a player listens, without asking it anything.
    bool AnyRunning() const;
    // Starts listening, so later starts find this one; false when another player took the
    // name first (then BringRunningForward reaches it).
    bool Listen(std::function<void()> comeForward);

private:
    int Connect() const;
    void Accept();

    std::string Name; // the abstract socket name, without its leading NUL
    int Server = -1;
    QSocketNotifier* Notifier = nullptr;
    std::function<void()> ComeForward;
};
