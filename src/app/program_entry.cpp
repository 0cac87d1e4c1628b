#include "app/program_entry.h"

#include "app/session_end.h"
#include "app/t_sdi_dec_frame.h"
#include "app/t_sonavert_app.h"
#include "platform/shell/regular_file.h"
#include "platform/window/close_requests.h"
#include "platform/window/session_end.h"
#include "platform/window/single_instance.h"

#include <QApplication>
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

// A second start while this one is still starting: the box it shows (about the start list,
// the settings file) comes forward, or the window once it is up.
void ComeForwardWhileStarting(TSonavertApp* app) {
    if (app && app->IsRunning()) {
        ComeForward(*app);
        return;
    }
    if (QWidget* box = QApplication::activeModalWidget()) {
        box->show();
        box->raise();
        box->activateWindow();
    }
}

} // namespace

int ProgramEntry(int argc, char** argv, ClientFactory makePlayer,
                 const std::function<void()>& starting) {
    // A file-size limit ends a write with an error, never the player: every write here (the
    // play list, the settings, a sound file) reports its own failure.
    IgnoreFileSizeSignal();
    // A peer that went away (a sound server, a JACK server, a start that asked to be let in)
    // ends a write to it with an error, never the player.
    std::signal(SIGPIPE, SIG_IGN);
    SetSessionEnding(false);
    SingleInstance instance(QString::fromLatin1(TSDIDecFrame::ClassName));
    if (instance.BringRunningForward())
        return -1;
    // Ready for the desktop's close requests before anyone can find this player (whoever
    // finds it may end it), and before the application object's first read of the settings
    // can show a box.
    TSonavertApp* made = nullptr;
    CloseRequests closing([&made] { EndOnRequest(&made); });
    // The channel is taken before anything can read a file or show a box: a second start
    // during this start's box then finds this player (and brings the box forward) rather
    // than become a second player. Two started at the same moment: the one that did not get
    // the name defers.
    if (!instance.Listen([&made] { ComeForwardWhileStarting(made); }) &&
        instance.BringRunningForward())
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

    TSonavertApp app(std::move(makePlayer));
    made = &app;
    return app.Run();
}
