// The program names its fonts by the Windows face names it was designed with; this maps them
// to the fonts a Linux desktop has: both Gothic faces to the IPA Gothic fonts, "Small Fonts"
// to a small sans. Call it once at start, after the Qt application exists and before any of
// these fonts is used; calling it again changes nothing.
#pragma once

void InstallFontSubstitutions();

// Reads the system's font configuration (fontconfig's files and caches) on a thread of its
// own, while the Qt application starts on the main thread: the first text drawn would
// otherwise wait for it. Call it first thing in main; InstallFontSubstitutions waits for the
// thread to end. Without fontconfig in the process it does nothing.
void StartReadingFontConfiguration();
