// The program names its fonts by the Windows face names it was designed with; this maps them
// to the fonts a Linux desktop has: both Gothic faces to the IPA Gothic fonts, "Small Fonts"
// to a small sans. Call it once at start, after the Qt application exists and before any of
// these fonts is used; calling it again changes nothing.
#pragma once

void InstallFontSubstitutions();
