/*
 * Draws the icon from one list of shapes in canvas units, which Drawing builds afresh for each
 * call. RenderProgramIcon paints the list with QPainter, scaled to the wanted size, while
 * ProgramIconSvg writes the same list as SVG elements. Both walk it in order, so later shapes
 * cover earlier ones. A new kind of shape needs a case in both switches, and a change to how fills
 * or outlines work has to be made in both for the two pictures to stay alike.
 */
#include "res/pictures/program_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <vector>

namespace {

enum class Kind { RoundRect, Ellipse, Polygon };

// What decides which fields count: Radius is read for a RoundRect, Turn for an Ellipse and Points
// for a Polygon. Box, the fill and the stroke have the same meaning for every kind.
struct Shape {
    Kind What;
    QRectF Box;             // the rectangle or the ellipse's box before it turns
    double Radius = 0;      // corner radius of a rectangle
    double Turn = 0;        // degrees the ellipse turns about its middle, clockwise on screen
    QPolygonF Points;       // the polygon's corners
    QColor Top;             // fill at the top of the shape's box...
    QColor Bottom;          // ...and at its bottom, a straight gradient between
    QColor Stroke{};        // outline colour; none when invalid
    double StrokeWidth = 0; // centred on the outline, as both renderers do
};

// Left out, stroke is a default QColor, which is invalid and so means no outline.
Shape Rect(QRectF box, double radius, QColor top, QColor bottom, QColor stroke = {},
           double width = 0) {
    return {Kind::RoundRect, box, radius, 0, {}, top, bottom, stroke, width};
}

// The box is that of the unturned ellipse: middle (96, 196) with radii 27 and 19 gives a box at
// (69, 177), 54 wide and 38 high. Both renderers get the middle and radii back from it.
Shape Oval(QPointF middle, double rx, double ry, double turn, QColor fill) {
    return {
        Kind::Ellipse, QRectF(middle.x() - rx, middle.y() - ry, 2 * rx, 2 * ry), 0, turn, {}, fill,
        fill};
}

// The same colour at top and bottom makes the fill plain.
Shape Poly(QPolygonF points, QColor fill) {
    return {Kind::Polygon, points.boundingRect(), 0, 0, points, fill, fill};
}

// Two quavers joined by a beam, with their heads at the bottom.
std::vector<Shape> Quavers(QPointF offset, QColor colour) {
    // Moves every corner and middle by the same offset, so two calls give copies that differ only
    // in place and colour.
    const auto at = [&](double x, double y) { return QPointF(x, y) + offset; };
    return {
        Oval(at(96, 196), 27, 19, -20, colour),
        Oval(at(178, 180), 27, 19, -20, colour),
        Poly(QPolygonF({at(109, 194), at(121, 190), at(121, 118), at(109, 122)}), colour),
        Poly(QPolygonF({at(191, 178), at(203, 174), at(203, 102), at(191, 106)}), colour),
        Poly(QPolygonF({at(109, 122), at(203, 102), at(203, 128), at(109, 148)}), colour),
    };
}

// The list runs from back to front: face, strip, text line, then the quavers.
std::vector<Shape> Drawing() {
    const QColor white(0xFF, 0xFF, 0xFF);
    const QColor darkest(0x52, 0x52, 0x52);
    std::vector<Shape> shapes = {
        // The face: the buttons' gradient, a little lighter so the quavers stand out.
        Rect(QRectF(16, 16, 224, 224), 36, white, QColor(0x9C, 0x9C, 0x9C), darkest, 8),
        // The display strip in its first colours: olive, a black line of text.
        Rect(QRectF(42, 42, 172, 54), 6, QColor(0x80, 0x80, 0x00), QColor(0x80, 0x80, 0x00),
             darkest, 6),
        Rect(QRectF(60, 60, 104, 18), 2, QColor(0, 0, 0), QColor(0, 0, 0)),
    };
    // Cut in: the light copy one step lower right, the dark one over it.
    for (const Shape& shape : Quavers(QPointF(5, 5), white))
        shapes.push_back(shape);
    // These must follow the white copy. They cover all of it but a rim at the lower right, which
    // reads as the lit edge of the cut.
    for (const Shape& shape : Quavers(QPointF(0, 0), QColor(0x3A, 0x3A, 0x3A)))
        shapes.push_back(shape);
    return shapes;
}

// The gradient is set in canvas units, like the shapes, so the painter's scale applies to both.
// For the face it runs from y = 16 to y = 240.
QBrush FillOf(const Shape& shape) {
    if (shape.Top == shape.Bottom)
        return QBrush(shape.Top);
    QLinearGradient gradient(shape.Box.topLeft(), shape.Box.bottomLeft());
    gradient.setColorAt(0, shape.Top);
    gradient.setColorAt(1, shape.Bottom);
    return QBrush(gradient);
}

// QString::number ignores the user's locale, so the decimal sign is a point, as SVG needs. The 'g'
// format drops trailing zeros: 27.0 becomes "27".
QString Number(double value) {
    return QString::number(value, 'g', 6);
}

// Gives #rrggbb without alpha, which loses nothing while the drawing's colours are opaque.
QString Colour(const QColor& colour) {
    return colour.name(QColor::HexRgb);
}

} // namespace

QImage RenderProgramIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and what the shapes leave uncovered has to be
    // transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on shapes are given in canvas units. At size 64 the factor is 0.25, so the face's
    // outline of 8 becomes 2 pixels wide.
    painter.scale(static_cast<double>(size) / IconCanvas, static_cast<double>(size) / IconCanvas);
    for (const Shape& shape : Drawing()) {
        painter.setBrush(FillOf(shape));
        if (shape.Stroke.isValid())
            painter.setPen(
                QPen(shape.Stroke, shape.StrokeWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        else
            painter.setPen(Qt::NoPen);
        switch (shape.What) {
        case Kind::RoundRect:
            painter.drawRoundedRect(shape.Box, shape.Radius, shape.Radius);
            break;
        case Kind::Ellipse: {
            painter.save();
            // With the origin moved to the ellipse's middle, the rotation turns it in place
            // instead of swinging it round the canvas corner. The save and restore around it keep
            // the turn from reaching the shapes that follow.
            painter.translate(shape.Box.center());
            painter.rotate(shape.Turn);
            painter.drawEllipse(QPointF(0, 0), shape.Box.width() / 2, shape.Box.height() / 2);
            painter.restore();
            break;
        }
        case Kind::Polygon:
            painter.drawPolygon(shape.Points);
            break;
        }
    }
    // Painting has to be finished before the image is read for the conversion.
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QString ProgramIconSvg() {
    QString defs;
    QString body;
    int gradients = 0;
    for (const Shape& shape : Drawing()) {
        QString fill = Colour(shape.Top);
        // The same test as in FillOf: a gradient is defined only where the colours differ, and its
        // number gives it an id of its own within the document.
        if (shape.Top != shape.Bottom) {
            const QString id = QStringLiteral("fill%1").arg(++gradients);
            // With userSpaceOnUse the ends are canvas coordinates, taken from the same box edges
            // as in FillOf, and equal x values make the gradient vertical.
            defs += QStringLiteral("    <linearGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" "
                                   "x1=\"0\" y1=\"%2\" x2=\"0\" y2=\"%3\">\n"
                                   "      <stop offset=\"0\" stop-color=\"%4\"/>\n"
                                   "      <stop offset=\"1\" stop-color=\"%5\"/>\n"
                                   "    </linearGradient>\n")
                        .arg(id, Number(shape.Box.top()), Number(shape.Box.bottom()),
                             Colour(shape.Top), Colour(shape.Bottom));
            fill = QStringLiteral("url(#%1)").arg(id);
        }
        QString paint = QStringLiteral("fill=\"%1\"").arg(fill);
        if (shape.Stroke.isValid())
            paint += QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\"")
                         .arg(Colour(shape.Stroke), Number(shape.StrokeWidth));
        switch (shape.What) {
        case Kind::RoundRect:
            body +=
                QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                               "rx=\"%5\" %6/>\n")
                    .arg(Number(shape.Box.x()), Number(shape.Box.y()), Number(shape.Box.width()),
                         Number(shape.Box.height()), Number(shape.Radius), paint);
            break;
        case Kind::Ellipse:
            // Naming the centre again in rotate() makes it the pivot, the counterpart of the
            // painter's translate and rotate. Positive angles are clockwise in both, so -20 lifts
            // the right end of a note head.
            body += QStringLiteral("  <ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\" "
                                   "transform=\"rotate(%5 %1 %2)\" %6/>\n")
                        .arg(Number(shape.Box.center().x()), Number(shape.Box.center().y()),
                             Number(shape.Box.width() / 2), Number(shape.Box.height() / 2),
                             Number(shape.Turn), paint);
            break;
        case Kind::Polygon: {
            // Corners are written as "109,194 121,190" and so on; SVG closes the polygon itself,
            // as drawPolygon does.
            QStringList corners;
            for (const QPointF& point : shape.Points)
                corners << Number(point.x()) + QLatin1Char(',') + Number(point.y());
            body += QStringLiteral("  <polygon points=\"%1\" %2/>\n")
                        .arg(corners.join(QLatin1Char(' ')), paint);
            break;
        }
        }
    }
    // All the values go into one arg call, which replaces the markers in a single pass, so the
    // inserted text is not searched for markers. The canvas size fills each %1, making the default
    // size and the viewBox agree.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                          "viewBox=\"0 0 %1 %1\">\n"
                          "  <defs>\n%2  </defs>\n%3</svg>\n")
        .arg(QString::number(IconCanvas), defs, body);
}
