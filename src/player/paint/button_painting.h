// One complete image of an owner-drawn player button: the bevelled face stretched over the
// button, and on it either a symbol picture or the caption in a tiny embossed font. Pure
// drawing; the button widget calls PaintButton from its paint event.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

// The states a paint request brings that change the picture; any other bits are ignored.
namespace ItemState {
inline constexpr unsigned Selected = 0x0001; // the mouse holds the button down
inline constexpr unsigned Disabled = 0x0004;
inline constexpr unsigned Focus = 0x0010; // never drawn
} // namespace ItemState

// The three faces a button keeps. Disabled is a copy of the normal face, so a disabled button
// looks exactly like an enabled one.
struct ButtonFaces {
    QImage Normal;
    QImage Pressed;
    QImage Disabled;
};

// Faces 1, 2 and 1 again from the program's pictures.
ButtonFaces LoadButtonFaces();

// Disabled before pressed: a disabled button never looks pressed.
const QImage& ChooseFace(const ButtonFaces& faces, unsigned itemState);

// Draws the button into `item` (W = width, H = height): the face stretched to W - 1 by H at
// the item's top left, leaving the rightmost column alone; then the glyph, unscaled, at
// (W / 2 - glyph width / 2, H / 2 - glyph height / 2) from the top left; or, when the glyph
// is a null image, the caption centred on W / 2, in white one pixel right and down of the
// black copy whose top is at H / 2 - 6.
void DrawButton(QPainter& dc, const QRect& item, const QImage& face, const QImage& glyph,
                const QString& caption);

// ChooseFace, then DrawButton.
void PaintButton(QPainter& dc, const QRect& item, unsigned itemState, const ButtonFaces& faces,
                 const QImage& glyph, const QString& caption);

// The face stretched to a size by taking, for every pixel, the face pixel under its middle.
QImage StretchFace(const QImage& face, QSize size);
