// The sonavert program: the window system, Qt, the desktop's name for it and Qt's Japanese
// texts, the fonts, the song messages' route to message boxes, then the program's start with
// the player it makes and the desktop's media controls on it.
#include "app/desktop_integration.h"
#include "app/program_entry.h"
#include "app/song_message_route.h"
#include "mpris/media_controls.h"
#include "platform/window/fonts.h"
#include "platform/window/window_system.h"
#include "player/t_sonavert_dlg_client.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTimer>
#include <memory>

int main(int argc, char** argv) {
    ChooseWindowSystem();
    QApplication qt(argc, argv);
    IntegrateWithDesktop();
    InstallFontSubstitutions();
    RouteSongMessages();
    std::unique_ptr<MediaControls> controls;
    return ProgramEntry(argc, argv, [&controls] {
        auto player = std::make_unique<TSonavertDlgClient>(nullptr);
        controls = std::make_unique<MediaControls>(*player);
        // On the bus once the window is up: connecting to the bus costs the start nothing
        // then. Without a session bus the player plays as ever, without media controls.
        QTimer::singleShot(0, controls.get(),
                           [c = controls.get()] { c->Start(QDBusConnection::sessionBus()); });
        return player;
    });
}
