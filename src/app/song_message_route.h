// Sends the play list's failure messages to message boxes with no owner window.
#pragma once

void RouteSongMessages();
