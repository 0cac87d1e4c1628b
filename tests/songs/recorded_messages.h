// Records the play list's messages instead of showing them.
#pragma once

#include "songs/song_messages.h"

#include <string>
#include <vector>

struct RecordedMessage {
    std::string Text;
    std::string Caption;
    SongMessageIcon Icon;
};

class RecordedMessages {
public:
    // The handler captures this, so the object must stay at one address while installed, which is
    // why copying is deleted.
    RecordedMessages() {
        Previous = SetSongMessageHandler(
            [this](const char* text, const char* caption, SongMessageIcon icon) {
                // Copies both texts into strings, so the record doesn't depend on the caller's
                // pointers.
                Shown.push_back({text, caption, icon});
            });
    }
    // Nested recorders must end in reverse order.
    ~RecordedMessages() { SetSongMessageHandler(Previous); }
    RecordedMessages(const RecordedMessages&) = delete;
    RecordedMessages& operator=(const RecordedMessages&) = delete;

    std::vector<RecordedMessage> Shown;

private:
    SongMessageHandler Previous;
};
