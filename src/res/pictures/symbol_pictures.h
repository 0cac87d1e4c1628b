// The five transport symbols, 18 x 12, engraved into a piece of the button gradient.
#pragma once

#include "res/pictures/grey_bitmap.h"

inline constexpr int SymbolWidth = 18;
inline constexpr int SymbolHeight = 12;

// The player's buttons are 21 pixels high; a centred symbol covers their rows 4 to 15, and its
// background repeats the face rows seen there so that the symbol sits in the face unseen.
inline constexpr int SymbolButtonHeight = 21;

enum class Symbol { Next, Pause, Play, Previous, Stop };

GreyBitmap DrawSymbol(Symbol symbol);
