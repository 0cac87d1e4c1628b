// The player's buttons paint themselves: a grey bevelled face stretched over the button, and
// on it a small symbol or the caption in a tiny embossed font. Clicks reach the dialog as
// ordinary button commands.
#pragma once

#include "platform/window/t_control.h"
#include "player/paint/button_painting.h"

#include <QImage>

class TODButton : public TControl {
public:
    // glyphId names the symbol picture; 0 draws the caption instead.
    TODButton(TWindow* parent, int id, int glyphId);
    ~TODButton() override;

    const char* GetClassName() override;
    void Paint(QPainter& dc, bool erase, const QRect& rect) override;

    ButtonFaces Faces;
    QImage Glyph;
};
