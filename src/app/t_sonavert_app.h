// The application object: it owns the current play list and the settings, makes the main
// window and writes the settings back when the player closes.
#pragma once

#include "app/setting_data.h"
#include "platform/text/max_path.h"
#include "platform/window/t_application.h"
#include "songs/play_list_data.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;

// The play list named on the command line; empty when none was.
extern char StartListName[MAX_PATH];
// A play list named on the command line whose path does not fit StartListName; the user is
// told, and the player starts as without one.
extern std::string TooLongStartList;

// Makes the window the main frame holds, the player: it is built above this library, so the
// program hands the application object its maker.
using ClientFactory = std::function<std::unique_ptr<TWindow>()>;

class TSonavertApp : public TApplication, public SettingData {
public:
    // Without a maker the main frame is made without a client.
    explicit TSonavertApp(ClientFactory makeClient = nullptr);
    ~TSonavertApp() override;

    // The running application object; null while none runs (or, in tests of the window layer
    // alone, while an application of another kind does).
    static TSonavertApp* Current();

    void InitMainWindow() override;
    // Writes the settings whatever the answer; answers whether closing may go on.
    bool CanClose() override;
    // The icons of res/pictures by their resource numbers.
    QIcon LoadIcon(int resourceId) const override;

    // The display settings: each is stored, and the player's display strip follows at once.
    void ChangeTextColor(TColor color);
    void ChangeBkColor(TColor color);
    // The strip's text is composed anew by the new mode.
    void ChangeDisplayMode(std::uint32_t mode);
    void ChangeDisplayLyrics(bool on);

    // The file that plays for song path of the current list: path itself, or for a song of a
    // list made on Windows the file found for it on this system.
    std::string SongFile(const char* path) const;

    // The list of the file at path, to take the current one's place; null, with the user told
    // in a box owned by owner, when there is no file there, it is not a play list or it cannot
    // be read. The current list is not touched either way.
    std::unique_ptr<PlayListData> ReadList(const char* path, QWidget* owner) const;

    // The current play list, never null. The editor and the player's drop handling replace it
    // whole; everyone else reaches it through here at each use.
    std::unique_ptr<PlayListData> CurrentList;

private:
    ClientFactory MakeClient;
    // The stored "List" when it could not be opened at start (say, on a drive not mounted
    // now): written back as it was unless another list gets a file.
    std::string UnopenedList;

    // "Xpos" and "Ypos" as read at start.
    FramePosition StoredPosition;
};

// The show command the main window starts with: hidden and minimised-without-activation stay,
// everything else opens a normal window.
int AdjustShowCommand(int command);
