// The sonavert program: the window system, Qt, the desktop's name for it and Qt's Japanese
// texts, the fonts, the song messages' route to message boxes, then the program's start with
// the player it makes.
#include "app/desktop_integration.h"
#include "app/program_entry.h"
#include "app/song_message_route.h"
#include "platform/window/fonts.h"
#include "platform/window/window_system.h"
#include "player/t_sonavert_dlg_client.h"

#include <QApplication>
#include <memory>

int main(int argc, char** argv) {
    ChooseWindowSystem();
    QApplication qt(argc, argv);
    IntegrateWithDesktop();
    InstallFontSubstitutions();
    RouteSongMessages();
    return ProgramEntry(argc, argv, [] { return std::make_unique<TSonavertDlgClient>(nullptr); });
}
