// Records the play list's messages instead of showing them.
#pragma once

#include "scripted_seam.h"
#include "songs/song_messages.h"

#include <string>

// Copies a message's text and caption into strings, so that what the handler installed by
// RecordedMessages hands to Keep stays readable after the caller's buffers are gone.
struct RecordedMessage {
    std::string Text;
    std::string Caption;
    SongMessageIcon Icon;
};

class RecordedMessages : public SeamRecorder<RecordedMessage, SongMessageHandler> {
public:
    RecordedMessages()
        : SeamRecorder(SetSongMessageHandler,
                       [this](const char* text, const char* caption, SongMessageIcon icon) {
                           Keep({text, caption, icon});
                       }) {}
};
