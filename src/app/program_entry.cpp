#include "app/program_entry.h"

#include "app/close_requests.h"
#include "app/single_instance.h"
#include "app/t_sdi_dec_frame.h"
#include "app/t_sonavert_app.h"

#include <cstring>

namespace {

// The running player's answer to a second start: restored when minimised, else shown; then
// to the front.
void ComeForward(TSonavertApp& app) {
    TWindow* frame = app.GetMainWindow();
    if (!frame || !frame->IsWindow())
        return;
    frame->ShowWindow(frame->IsIconic() ? SW_RESTORE : SW_SHOW);
    frame->SetForegroundWindow();
}

} // namespace

int ProgramEntry(int argc, char** argv) {
    SingleInstance instance(QString::fromLatin1(TSDIDecFrame::ClassName));
    if (instance.BringRunningForward())
        return -1;
    if (argc == 2 && std::strlen(argv[1]) < sizeof StartListName)
        std::strcpy(StartListName, argv[1]);

    TSonavertApp app;
    // Two players started at the same moment: the one that did not get the name defers.
    if (!instance.Listen([&app] { ComeForward(app); }) && instance.BringRunningForward())
        return -1;
    CloseRequests closing([&app] {
        if (TWindow* frame = app.GetMainWindow(); frame && frame->GetHandle())
            frame->GetHandle()->close();
    });
    return app.Run();
}
