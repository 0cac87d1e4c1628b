// The session ends (SIGTERM, the desktop's logout): from then on nobody is there to answer a
// box, so none is shown. A box asked for answers at once as if dismissed (its Escape answer),
// and whatever would ask the user (the editor's "save?") decides by itself instead.
#pragma once

bool SessionEnding();
void SetSessionEnding(bool ending);
