/*
 * Holds one process-wide handler in a function-local static, which exists from its first use on;
 * installing swaps it, and showing calls it unless it is empty.
 */
#include "songs/song_messages.h"

#include <utility>

namespace {

SongMessageHandler& CurrentHandler() {
    static SongMessageHandler handler;
    return handler;
}

} // namespace

SongMessageHandler SetSongMessageHandler(SongMessageHandler handler) {
    return std::exchange(CurrentHandler(), std::move(handler));
}

void ShowSongMessage(const char* text, const char* caption, SongMessageIcon icon) {
    if (const SongMessageHandler& handler = CurrentHandler())
        handler(text, caption, icon);
}
