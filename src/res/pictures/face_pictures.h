// The two button faces, 64 x 24: the raised one every button shows and the one shown while
// the mouse holds a button down.
#pragma once

#include "res/pictures/grey_bitmap.h"

#include <cstdint>

inline constexpr int FaceWidth = 64;
inline constexpr int FaceHeight = 24;

// The grey of the face's gradient in a row, rows 0 to 22: white in the top three rows, then
// ever darker down to the darkest grey in row 22, just above the bottom row.
std::uint8_t FaceGradient(int row);

// The face row that a button row shows when the face is stretched to a button of that
// height: the face row under the middle of the button row. The button painting samples the
// same way, so the symbols, drawn on this gradient, blend into the face.
int FaceRowSeenAt(int buttonRow, int buttonHeight);

GreyBitmap DrawNormalFace();
GreyBitmap DrawPressedFace();
