#include "app/song_message_route.h"

#include "platform/window/message_box.h"
#include "songs/song_messages.h"

#include <QApplication>

void RouteSongMessages() {
    SetSongMessageHandler([](const char* text, const char* caption, SongMessageIcon icon) {
        const unsigned style = icon == SongMessageIcon::Error ? MB_ICONERROR : MB_ICONWARNING;
        // On the window the user is working in (the editor, when a save fails there), rather
        // than in the middle of the screen.
        QWidget* owner = QApplication::activeModalWidget();
        if (owner == nullptr)
            owner = QApplication::activeWindow();
        MessageBox(owner, text, caption, MB_OK | style);
    });
}
