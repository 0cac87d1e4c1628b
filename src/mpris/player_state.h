// What the media controls read of the player: the buttons' states and the song's, read the
// same way by the properties and by the methods, through the view the player offers.
#pragma once

#include "player/player_view.h"
#include "player/t_sonavert_dlg_client.h"

namespace PlayerState {

inline bool ButtonEnabled(const TSonavertDlgClient& player, int id) {
    return player.View().ButtonEnabled(id);
}

// A song is open: playing, or paused.
inline bool SongOpen(const TSonavertDlgClient& player) {
    return player.View().SongOpen();
}

inline bool Paused(const TSonavertDlgClient& player) {
    return player.View().Paused();
}

inline bool Playing(const TSonavertDlgClient& player) {
    return player.View().Playing();
}

} // namespace PlayerState
