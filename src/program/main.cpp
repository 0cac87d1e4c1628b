// The sonavert program: the window system, Qt, the desktop's name for it and Qt's Japanese
// texts, the fonts (their database filled on a thread of its own meanwhile), the song
// messages' route to message boxes, then the program's start with the player it makes and the
// desktop's media controls on it, put on the bus once the window is on the screen.
#include "app/desktop_integration.h"
#include "app/program_entry.h"
#include "app/song_message_route.h"
#include "mpris/media_controls.h"
#include "platform/mci/fluid_mci_service.h"
#include "platform/window/dialog_builder.h"
#include "platform/window/first_paint.h"
#include "platform/window/fonts.h"
#include "platform/window/window_system.h"
#include "player/t_sonavert_dlg_client.h"
#include "res/dialog_template.h"

#include <QApplication>
#include <QDBusConnection>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

// Whether the desktop has a session bus: its address in the environment, or the socket the
// session's bus keeps in the run-time folder. Without one Qt's bus thread is not started.
bool SessionBusOffered() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime && *runtime &&
           std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", error);
}

// The sequencer service the player plays on: FluidSynth's, made at the first song.
MciService& Sequencer() {
    return FluidMciService::Instance();
}

} // namespace

int main(int argc, char** argv) {
    // Without a session bus the D-Bus library, asked for one (by the accessibility bridge),
    // would fork to try to start one: a fork while the font thread runs can leave the child
    // stuck on a lock it will never get, and the player waiting for it. A bus started so
    // would hold no screen reader and no desktop to listen anyway.
    const bool bus = SessionBusOffered();
    if (!bus)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    ChooseWindowSystem();
    QApplication qt(argc, argv);
    IntegrateWithDesktop();
    InstallFontSubstitutions();
    RouteSongMessages();
    // Once this start is the one player: the font database fills on a thread of its own while
    // the rest starts, first of all the accessibility bridge, which mostly waits for the
    // session bus. The player's dialog font only lays its window out, and is measured there
    // too.
    std::optional<FontDatabaseLoad> fonts;
    const auto starting = [&fonts] {
        fonts.emplace(
            QList<QFont>{DialogFont(*FindDialogTemplate(TSonavertDlgClient::ResourceId))});
        StartAccessibility();
    };
    // Without a session bus the player plays as ever, without media controls.
    std::unique_ptr<MediaControls> controls;
    const auto makePlayer = [&controls, bus] {
        auto player = std::make_unique<TSonavertDlgClient>(nullptr, Sequencer);
        if (!bus)
            return player;
        controls = std::make_unique<MediaControls>(*player);
        // On the bus once the window is on the screen: the bus's answers do not keep the
        // first paint waiting then.
        AfterFirstPaint(controls.get(),
                        [c = controls.get()] { c->Start(QDBusConnection::sessionBus()); });
        return player;
    };
    const int status = ProgramEntry(argc, argv, makePlayer, starting);
    // By now the player has closed and written its settings and list. Qt 6.4's Wayland client
    // can deadlock in its display's teardown, between its event thread and this one, when the
    // processor is busy: the process would live on with nothing left to do. Nothing of ours
    // waits in that teardown, so on Wayland the process ends here.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        controls.reset();
        fonts.reset();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
