// The sonavert program: Qt, the fonts, and the pieces of the player that the lower layers
// reach through hooks, then the program's own start.
#include "app/desktop_integration.h"
#include "app/program_entry.h"
#include "app/song_message_route.h"
#include "app/t_sdi_dec_frame.h"
#include "platform/window/fonts.h"
#include "platform/window/window_system.h"
#include "player/t_sonavert_dlg_client.h"
#include "res/pictures/pictures.h"

#include <QApplication>

int main(int argc, char** argv) {
    ChooseWindowSystem();
    QApplication qt(argc, argv);
    IntegrateWithDesktop();
    InstallFontSubstitutions();
    RouteSongMessages();
    TSDIDecFrame::ClientMaker = [] { return std::make_unique<TSonavertDlgClient>(nullptr); };
    TSDIDecFrame::ProgramIcon = [] { return WindowIcon(); };
    return ProgramEntry(argc, argv);
}
