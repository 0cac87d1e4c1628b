// The desktop's ways of ending the player count as closing its window: the end of the user's
// session, and SIGTERM, SIGINT and SIGHUP. Each closes the main window through CanClose, so
// the settings are written.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class CloseRequests : public QObject {
public:
    // close runs on the user-interface thread for each request.
    explicit CloseRequests(std::function<void()> close);
    ~CloseRequests() override;

private:
    std::function<void()> Close;
    QSocketNotifier* Notifier = nullptr;
};
