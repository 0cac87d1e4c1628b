// The play list tells the user of a failed read or write itself, in a message box with no
// owner window. This library knows no windows, so the box is reached through a handler that
// the application installs; without one the message goes nowhere.
#pragma once

#include <functional>

enum class SongMessageIcon { Warning, Error };

using SongMessageHandler =
    std::function<void(const char* text, const char* caption, SongMessageIcon icon)>;

// Installs the handler; answers the one it replaces.
SongMessageHandler SetSongMessageHandler(SongMessageHandler handler);

void ShowSongMessage(const char* text, const char* caption, SongMessageIcon icon);
