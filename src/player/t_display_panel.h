// The coloured display strip across the top of the player: one line of text (the song's
// title and/or file name, a busy notice, or the program's name and version) in a bold Gothic
// font. It decides nothing about what is shown; it keeps the last text and the two colours
// and paints from them.
#pragma once

#include "platform/text/max_path.h"
#include "platform/window/t_control.h"

class TDisplayPanel : public TStatic {
public:
    TDisplayPanel(TWindow* parent, int id);
    ~TDisplayPanel() override;

    // Takes the colours from the application's settings; the margins show the background.
    void SetupWindow() override;
    void Paint(QPainter& dc, bool erase, const QRect& rect) override;

    // Keeps at most 259 bytes of text (never half a character) and shows it at once.
    void SetDisplayText(const char* text);
    void SetTextColor(TColor color);
    void SetBkColor(TColor color);

    char Text[MAX_PATH] = {};
    TColor BkColor{0};
    TColor TextColor{0};
};
