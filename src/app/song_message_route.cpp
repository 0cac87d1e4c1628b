#include "app/song_message_route.h"

#include "platform/window/message_box.h"
#include "songs/song_messages.h"

void RouteSongMessages() {
    SetSongMessageHandler([](const char* text, const char* caption, SongMessageIcon icon) {
        const unsigned style = icon == SongMessageIcon::Error ? MB_ICONERROR : MB_ICONWARNING;
        MessageBox(nullptr, text, caption, MB_OK | style);
    });
}
