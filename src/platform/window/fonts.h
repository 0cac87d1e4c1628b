// The program names its fonts by the Windows face names it was designed with; this maps them
// to the fonts a Linux desktop has. Call once, after the Qt application exists.
#pragma once

void InstallFontSubstitutions();
