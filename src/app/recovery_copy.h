// The edits of a play list that the session's end left unsaved (the editor was open with
// changes when SIGTERM or the logout came): written to a copy of their own beside the user's
// state, $XDG_STATE_HOME/sonavert/ (else ~/.local/state/sonavert/), never over the list's file,
// which the user did not ask to save. The next start says where the copy is, once.
#pragma once

#include <string>

class PlayListData;

// The folder of the copies; empty when neither $XDG_STATE_HOME nor $HOME names a place.
std::string RecoveryFolder();

// Writes list, with title as its title, to a new copy in the folder (made private when
// missing), and notes it for the next start. Answers the copy's path; empty on failure.
std::string WriteRecoveryCopy(const PlayListData& list, const char* title);

// The copy the last run noted and nobody was told of yet, or empty; the note goes with it.
std::string TakeRecoveryNotice();
