#include "app/session_end.h"

#include "app/t_sonavert_app.h"
#include "platform/window/session_end.h"
#include "platform/window/t_window.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace {

// Ends a modal dialog or message box as if cancelled.
void EndModal(QWidget* modal) {
    if (!modal)
        return;
    modal->close();
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
}

// Closes the main window as its close box would. A modal dialog or message box that is open
// ends first, as if cancelled: closing the window under a nested loop would pull the player
// away from the code that opened it. For the same reason a request that comes while the
// player is still being made (a box about the settings file may be up already) waits until
// its window is up.
void CloseMainWindow(TSonavertApp* const* made) {
    TSonavertApp* app = *made;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal || !app || !app->IsRunning()) {
        EndModal(modal);
        // Again once that loop has ended, or once the window is up.
        QTimer::singleShot(10, QCoreApplication::instance(), [made] { CloseMainWindow(made); });
        return;
    }
    TWindow* frame = app->GetMainWindow();
    if (!frame || !frame->GetHandle())
        return;
    // A box that comes up from here on would wait for an answer that nobody ending the
    // session gives: one that closing brings up itself (the settings file cannot be written),
    // or one of a song that a message posted before the close still starts. Each ends like
    // the others, until the program does.
    auto* boxes = new QTimer(QCoreApplication::instance());
    QObject::connect(boxes, &QTimer::timeout, [] { EndModal(QApplication::activeModalWidget()); });
    boxes->start(50);
    const QPointer<QWidget> window = frame->GetHandle();
    window->close();
    // A close that was refused leaves the user with the program, and its boxes to answer.
    if (window && window->isVisible())
        delete boxes;
}

// Past this, a player still running after a request leaves its loop by itself: the window's
// close has surely been kept from ending it by something nobody will answer.
constexpr int DeadlineMs = 1500;

void LeaveAtDeadline(TSonavertApp* const* made) {
    TSonavertApp* app = *made;
    if (!app || !app->IsRunning()) {
        // Still being made: its loop is not there yet to leave.
        QTimer::singleShot(50, QCoreApplication::instance(), [made] { LeaveAtDeadline(made); });
        return;
    }
    app->CanClose();           // writes the settings; it asks nobody now
    QCoreApplication::exit(0); // every loop, the nested ones too
}

} // namespace

void EndOnRequest(TSonavertApp* const* made) {
    const bool first = !SessionEnding();
    SetSessionEnding(true);
    CloseMainWindow(made);
    if (first) {
        QTimer::singleShot(DeadlineMs, QCoreApplication::instance(),
                           [made] { LeaveAtDeadline(made); });
    }
}
