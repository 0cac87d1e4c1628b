// The fonts of the player window. They ask for the faces the window was designed with, through
// the fonts that stand in for them on this system (FaceFont).
#pragma once

#include <QFont>
// InstallFontSubstitutions (called once at start) maps these names to installed fonts.
#include "platform/window/fonts.h"

// The display strip's font: the proportional Gothic, bold, 12 pixels to the em.
QFont DisplayFont();

// The button captions' font: "Small Fonts", 9 pixels to the em, normal weight.
QFont CaptionFont();
