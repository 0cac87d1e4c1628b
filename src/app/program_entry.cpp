#include "app/program_entry.h"

#include "app/t_sdi_dec_frame.h"
#include "app/t_sonavert_app.h"
#include "platform/window/close_requests.h"
#include "platform/window/single_instance.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <csignal>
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

// Closes the main window as its close box would. A modal dialog or message box that is open
// ends first, as if cancelled: closing the window under a nested loop would pull the player
// away from the code that opened it. For the same reason a request that comes while the
// window is still being made waits until it is up.
void CloseMainWindow(TSonavertApp& app) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal || !app.IsRunning()) {
        if (modal) {
            modal->close();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
        // Again once that loop has ended, or once the window is up when the request came
        // while it was still being made.
        QTimer::singleShot(10, QCoreApplication::instance(), [&app] { CloseMainWindow(app); });
        return;
    }
    if (TWindow* frame = app.GetMainWindow(); frame && frame->GetHandle())
        frame->GetHandle()->close();
}

} // namespace

int ProgramEntry(int argc, char** argv, ClientFactory makePlayer) {
    // A file-size limit ends a write with an error, never the player: every write here (the
    // play list, the settings, a sound file) reports its own failure.
    std::signal(SIGXFSZ, SIG_IGN);
    SingleInstance instance(QString::fromLatin1(TSDIDecFrame::ClassName));
    if (instance.BringRunningForward())
        return -1;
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

    TSonavertApp app(std::move(makePlayer));
    // Ready for the desktop's close requests before anyone can find this player.
    CloseRequests closing([&app] { CloseMainWindow(app); });
    // Two players started at the same moment: the one that did not get the name defers.
    if (!instance.Listen([&app] { ComeForward(app); }) && instance.BringRunningForward())
        return -1;
    return app.Run();
}
