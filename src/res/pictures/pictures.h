// The program's pictures, built into it: the button faces and symbols by their resource
// numbers, and the program icon.
#pragma once

#include <QIcon>
#include <QImage>

namespace PictureId {
inline constexpr int FaceNormal = 1;
inline constexpr int FacePressed = 2;
inline constexpr int SymbolNext = 3;
inline constexpr int SymbolPause = 4;
inline constexpr int SymbolPlay = 5;
inline constexpr int SymbolPrevious = 6;
inline constexpr int SymbolStop = 7;
} // namespace PictureId

// Bitmap 1 to 7 as a fresh image of its own (indexed, with the sixteen greys); a null image
// for any other number, so that 0 means "no symbol".
QImage LoadPicture(int id);

// Icon 1001 with all of its sizes.
QIcon ProgramIcon();
// Icon 1001 in the sizes a window's own icon needs (up to 64 pixels).
QIcon WindowIcon();
// The icon resource with this number, as a dialog's icon static names it: icon 1001 is the
// program icon; any other number has no icon (a null icon).
QIcon IconResource(int id);
