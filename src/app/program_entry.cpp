#include "app/program_entry.h"

#include "app/t_sdi_dec_frame.h"
#include "app/t_sonavert_app.h"
#include "platform/shell/regular_file.h"
#include "platform/window/close_requests.h"
#include "platform/window/single_instance.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <string>

void ComeForward(TApplication& app) {
    TWindow* frame = app.GetMainWindow();
    if (!frame || !frame->IsWindow())
        return;
    frame->ShowWindow(frame->IsIconic() ? SW_RESTORE : SW_SHOW);
    frame->SetForegroundWindow();
}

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

} // namespace

int ProgramEntry(int argc, char** argv, ClientFactory makePlayer,
                 const std::function<void()>& starting) {
    // A file-size limit ends a write with an error, never the player: every write here (the
    // play list, the settings, a sound file) reports its own failure.
    IgnoreFileSizeSignal();
    SingleInstance instance(QString::fromLatin1(TSDIDecFrame::ClassName));
    if (instance.BringRunningForward())
        return -1;
    if (starting)
        starting();
    if (argc == 2) {
        // Made absolute: the path is stored as the start list of later runs, which may start
        // in another folder.
        std::error_code error;
        const std::string path = std::filesystem::absolute(argv[1], error).string();
        const std::string& chosen = error ? std::string(argv[1]) : path;
        if (chosen.size() < sizeof StartListName)
            std::strcpy(StartListName, chosen.c_str());
        else
            TooLongStartList = chosen; // told once the application is up
    }

    // Ready for the desktop's close requests before anyone can find this player, and before
    // the application object's first read of the settings can show a box.
    TSonavertApp* made = nullptr;
    CloseRequests closing([&made] { CloseMainWindow(&made); });
    TSonavertApp app(std::move(makePlayer));
    made = &app;
    // Two players started at the same moment: the one that did not get the name defers.
    if (!instance.Listen([&app] { ComeForward(app); }) && instance.BringRunningForward())
        return -1;
    return app.Run();
}
