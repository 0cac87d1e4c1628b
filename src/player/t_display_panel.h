// The coloured display strip across the top of the player: one line of text (the song's
// title and/or file name, a busy notice, or the program's name and version) in a bold Gothic
// font. It decides nothing about what is shown; it keeps the last text and the two colours
// and paints from them.
#pragma once

#include "platform/text/max_path.h"
#include "platform/window/t_control.h"

#include <QString>

class TDisplayPanel : public TStatic {
public:
    TDisplayPanel(TWindow* parent, int id);
    ~TDisplayPanel() override;

    // Takes the colours from the application's settings; the margins show the background.
    void SetupWindow() override;
    void Paint(QPainter& dc, bool erase, const QRect& rect) override;

    // Keeps at most 259 bytes of text (never half a character) and shows it at once, in
    // place of a line of words.
    void SetDisplayText(const char* text);
    // Shows a line of a song's words in place of the text, with its next paint (at most one
    // a frame): sung in the text colour, the rest dimmed. The text is kept for when the
    // words are done.
    // Keeps text, as SetDisplayText does, without showing it while a line of words shows.
    void KeepText(const char* text);
    void SetLyricLine(const QString& sung, const QString& rest);
    void SetTextColor(TColor color);
    void SetBkColor(TColor color);

    char Text[MAX_PATH] = {};
    bool ShowsLyric = false;
    QString LyricSung;
    QString LyricRest;
    TColor BkColor{0};
    TColor TextColor{0};
};
