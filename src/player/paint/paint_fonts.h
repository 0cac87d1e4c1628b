// The fonts of the player window. They ask for the faces the window was designed with; the
// substitutions map those names to the fonts this system has.
#pragma once

#include <QFont>

// Maps the design's face names to installed fonts: both Gothic faces to the IPA Gothic fonts,
// "Small Fonts" to a small sans. Call it once at start, before any of these fonts is used;
// calling it again changes nothing.
void InstallFontSubstitutions();

// The display strip's font: the proportional Gothic, bold, 12 pixels to the em.
QFont DisplayFont();

// The button captions' font: "Small Fonts", 9 pixels to the em, normal weight.
QFont CaptionFont();
