// The program's start: one player at a time, the play list named on the command line, then
// the application's run.
#pragma once

#include "app/t_sonavert_app.h"

#include <functional>

// argv[0] is the program; a single argument names the play list to start with. makePlayer
// makes the window the main frame holds. starting, when given, runs once this start is found
// to be the only player (a start that hands over to a running one needs none of it), before
// the application object is made: the work that runs beside the making of the player.
// Answers the exit status: -1 when a running player was brought forward instead.
int ProgramEntry(int argc, char** argv, ClientFactory makePlayer,
                 const std::function<void()>& starting = {});

// The running player's answer to a second start: its main window restored when minimised,
// else shown, then brought to the front.
void ComeForward(TApplication& app);
