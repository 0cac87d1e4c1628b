// The desktop's requests to end the player (SIGTERM, SIGINT, SIGHUP, the session's end) close
// it as its close box would, whatever it is doing: a box or a dialog that is up ends as if
// cancelled, no box is shown from then on (the editor keeps unsaved edits in a recovery copy
// rather than ask), and the settings are written as at a normal close. A player that has not
// ended shortly after (something still holds its loop) writes its settings and leaves its loop.
#pragma once

class TSonavertApp;

// made points at the application object once it is made (null while it is being made).
void EndOnRequest(TSonavertApp* const* made);
