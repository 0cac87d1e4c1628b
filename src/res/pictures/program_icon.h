// The program's own icon: a grey bevelled button face carrying the display strip in its
// first colours and a pair of quavers cut into the face like the transport symbols. One list
// of shapes is both painted at the icon sizes and written out as a scalable drawing.
#pragma once

#include <QImage>
#include <QString>

// The drawing's own coordinates run from 0 to this across and down.
inline constexpr int IconCanvas = 256;

// The icon at size x size pixels, with a transparent surround.
QImage RenderProgramIcon(int size);

// The same drawing as an SVG document.
QString ProgramIconSvg();
