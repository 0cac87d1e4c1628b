// What the media controls read of the player: the buttons' states and the song's, read the
// same way by the properties and by the methods.
#pragma once

#include "player/t_sonavert_dlg_client.h"
#include "sequencer/t_midi.h"

#include <QWidget>

namespace PlayerState {

inline bool ButtonEnabled(const TSonavertDlgClient& player, int id) {
    const QWidget* button = player.ControlWidget(id);
    return button && button->isEnabled();
}

// A song is open: playing, or paused.
inline bool SongOpen(const TSonavertDlgClient& player) {
    return player.Midi && player.Midi->IsOpen;
}

inline bool Paused(const TSonavertDlgClient& player) {
    return SongOpen(player) && player.Midi->IsPaused;
}

inline bool Playing(const TSonavertDlgClient& player) {
    return SongOpen(player) && !player.Midi->IsPaused;
}

} // namespace PlayerState
