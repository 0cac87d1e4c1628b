// The display strip's picture: the background colour over the whole strip, and the text in
// the bold Gothic font on an inner rectangle 16 pixels in from the sides and 5 from the top
// and bottom. Pure drawing; the strip widget calls PaintDisplay from its paint event.
#pragma once

#include "platform/window/tcolor.h"

#include <QRect>
#include <QString>
#include <string>
#include <string_view>

class QPainter;

// The rectangle the text lives in: (left + 16, top + 5) to (right - 16, bottom - 5).
QRect DisplayInnerRect(const QRect& client);

// What erasing the strip does: the whole client rectangle, margins and all, in the
// background colour.
void EraseDisplay(QPainter& dc, const QRect& client, TColor bkColor);

// Fills the inner rectangle with the background colour and draws the text there: bytes
// (UTF-8, or Shift-JIS from files made on Windows), left-aligned from the inner rectangle's top
// left, each line break starting a new line, clipped to the inner rectangle, never wrapped or
// shortened. An empty text is replaced by the "no title" notice, in `text` too, so the strip
// goes on holding the notice.
void DrawDisplayText(QPainter& dc, const QRect& client, std::string& text, TColor textColor,
                     TColor bkColor);

// The line of a song on a strip of client's size: title followed by rest (" / " and the file
// name, or nothing), with the title cut short and ended in "…" where the whole would not fit
// the inner rectangle in the display font, so that rest is always seen whole. A title that
// holds line breaks is left as it is. Both parts are bytes (as DrawDisplayText takes them);
// the answer is UTF-8.
std::string FitDisplayLine(std::string_view title, std::string_view rest, const QRect& client);

// The colour of words not sung yet: the text colour halfway to the background.
TColor DimmedColor(TColor textColor, TColor bkColor);

// A line of a song's words in place of the text, on one line from the inner rectangle's top
// left: the part sung in the text colour, the rest in the dimmed colour. A line wider than the
// inner rectangle moves left as it is sung, so the point reached stays in sight.
void PaintDisplayLyric(QPainter& dc, const QRect& client, const QString& sung, const QString& rest,
                       TColor textColor, TColor bkColor);

// EraseDisplay, then DrawDisplayText: one whole paint of the strip.
void PaintDisplay(QPainter& dc, const QRect& client, std::string& text, TColor textColor,
                  TColor bkColor);
