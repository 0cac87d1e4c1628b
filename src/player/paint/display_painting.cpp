/*
 * Paints the display strip, either as plain text lines or as one lyric line that scrolls, and
 * shortens titles to fit it. DisplayInnerRect gives both painters their area and FitDisplayLine
 * its width. FitDisplayLine measures with the same DisplayFont the painters set, so its widths
 * hold for what is drawn. The painters save and restore the QPainter around their clip, font and
 * pen.
 */
#include "player/paint/display_painting.h"

#include "platform/text/display_text.h"
#include "player/paint/paint_fonts.h"
#include "res/player_texts.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int SideMargin = 16;
constexpr int TopMargin = 5;

// A carriage return, a line feed or the pair of them ends a line; an empty line stays. (A
// pattern would do it too, at the cost of compiling one before the window's first paint.)
QStringList Lines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // Steps over the line feed of a pair, which would otherwise add an empty line.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // A text ending in a break yields a last empty line, and an empty text yields one empty line.
    lines.append(text.mid(start));
    return lines;
}

} // namespace

QRect DisplayInnerRect(const QRect& client) {
    // A client of 300 by 22 at the origin gives 268 by 12 at (16, 5); one 32 wide or less gives an
    // empty rectangle, which the painters test for.
    return QRect(client.left() + SideMargin, client.top() + TopMargin,
                 client.width() - 2 * SideMargin, client.height() - 2 * TopMargin);
}

void EraseDisplay(QPainter& dc, const QRect& client, TColor bkColor) {
    dc.fillRect(client, bkColor.ToQColor());
}

void DrawDisplayText(QPainter& dc, const QRect& client, std::string& text, TColor textColor,
                     TColor bkColor) {
    const QRect inner = DisplayInnerRect(client);
    // Comes before the size test, so the caller gets the notice back even when the strip has no
    // room to draw.
    if (text.empty())
        text = PlayerTexts::NoTitle;
    if (inner.isEmpty())
        return;

    dc.save();
    dc.fillRect(inner, bkColor.ToQColor());
    dc.setClipRect(inner, Qt::IntersectClip);
    dc.setFont(DisplayFont());
    dc.setPen(textColor.ToQColor());
    dc.setBackground(bkColor.ToQColor());
    dc.setBackgroundMode(Qt::OpaqueMode);

    // The lines are drawn one below the other as they come, however wide.
    const QStringList lines = Lines(DisplayText(text));
    const QFontMetrics metrics(dc.font());
    int top = inner.top();
    for (const QString& line : lines) {
        if (top > inner.bottom())
            break;
        dc.drawText(QPoint(inner.left(), top + metrics.ascent()), line);
        top += metrics.height();
    }
    dc.restore();
}

std::string FitDisplayLine(std::string_view title, std::string_view rest, const QRect& client) {
    const QString first = DisplayText(title);
    const QString second = DisplayText(rest);
    const int width = DisplayInnerRect(client).width();
    if (width <= 0 || first.contains(u'\r') || first.contains(u'\n'))
        return JoinedText({title, rest});
    const QFontMetrics metrics(DisplayFont());
    // In an inner width of 200 with a rest 60 wide, a title up to 140 stays whole; a rest wider
    // than 200 makes this negative.
    const int room = width - metrics.horizontalAdvance(second);
    if (metrics.horizontalAdvance(first) <= room)
        return JoinedText({title, rest});
    // At least the ellipsis stays, so that a cut title is seen to be one.
    QString cut = metrics.elidedText(first, Qt::ElideRight, room);
    if (cut.isEmpty())
        cut = QStringLiteral("\u2026");
    return TextBytes(cut + second);
}

TColor DimmedColor(TColor textColor, TColor bkColor) {
    const QColor text = textColor.ToQColor();
    const QColor bk = bkColor.ToQColor();
    // Integer halves round down: 255 and 0 give 127.
    return TColor((text.red() + bk.red()) / 2, (text.green() + bk.green()) / 2,
                  (text.blue() + bk.blue()) / 2);
}

void PaintDisplayLyric(QPainter& dc, const QRect& client, const QString& sung, const QString& rest,
                       TColor textColor, TColor bkColor) {
    EraseDisplay(dc, client, bkColor);
    const QRect inner = DisplayInnerRect(client);
    if (inner.isEmpty())
        return;
    dc.save();
    dc.setClipRect(inner, Qt::IntersectClip);
    dc.setFont(DisplayFont());
    const QFontMetrics metrics(dc.font());
    const int sungWidth = metrics.horizontalAdvance(sung);
    const int wholeWidth = metrics.horizontalAdvance(sung + rest);
    // The point reached stays two thirds of the way across, once the line is too wide.
    int left = inner.left();
    if (wholeWidth > inner.width())
        left -= std::clamp(sungWidth - inner.width() * 2 / 3, 0, wholeWidth - inner.width());
    const int baseline = inner.top() + metrics.ascent();
    dc.setPen(textColor.ToQColor());
    dc.drawText(QPoint(left, baseline), sung);
    dc.setPen(DimmedColor(textColor, bkColor).ToQColor());
    dc.drawText(QPoint(left + sungWidth, baseline), rest);
    dc.restore();
}

void PaintDisplay(QPainter& dc, const QRect& client, std::string& text, TColor textColor,
                  TColor bkColor) {
    EraseDisplay(dc, client, bkColor);
    DrawDisplayText(dc, client, text, textColor, bkColor);
}
