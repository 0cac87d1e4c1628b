#include "player/t_display_panel.h"

#include "app/t_sonavert_app.h"
#include "platform/text/utf8.h"
#include "player/paint/display_painting.h"

#include <QPainter>
#include <cstring>
#include <string>

TDisplayPanel::TDisplayPanel(TWindow* parent, int id) : TStatic(parent, id) {
    OwnPaint = true;
}

TDisplayPanel::~TDisplayPanel() = default;

void TDisplayPanel::SetupWindow() {
    TStatic::SetupWindow();
    if (TSonavertApp* app = TSonavertApp::Current()) {
        BkColor = app->BkColor;
        TextColor = app->TextColor;
    }
}

void TDisplayPanel::Paint(QPainter& dc, bool, const QRect&) {
    // The strip erases itself: its client area, inside its thin border, in the background
    // colour, then the text.
    if (ShowsLyric) {
        PaintDisplayLyric(dc, GetHandle()->contentsRect(), LyricSung, LyricRest, TextColor,
                          BkColor);
        return;
    }
    std::string text = Text;
    PaintDisplay(dc, GetHandle()->contentsRect(), text, TextColor, BkColor);
    // An empty text was replaced by the notice, and the strip keeps the notice.
    Utf8::CopyCut(Text, sizeof Text, text);
}

void TDisplayPanel::SetDisplayText(const char* text) {
    Utf8::CopyCut(Text, sizeof Text, text ? text : "");
    ShowsLyric = false;
    if (QWidget* widget = GetHandle())
        widget->repaint();
}

void TDisplayPanel::KeepText(const char* text) {
    Utf8::CopyCut(Text, sizeof Text, text ? text : "");
}

void TDisplayPanel::SetLyricLine(const QString& sung, const QString& rest) {
    if (ShowsLyric && sung == LyricSung && rest == LyricRest)
        return;
    ShowsLyric = true;
    LyricSung = sung;
    LyricRest = rest;
    // A paint request, not a paint: the window system draws once a frame however often the
    // line moves on.
    Invalidate(false);
}

void TDisplayPanel::SetTextColor(TColor color) {
    TextColor = color;
    Invalidate(true);
}

void TDisplayPanel::SetBkColor(TColor color) {
    BkColor = color;
    Invalidate(true);
}
