#include "player/paint/button_painting.h"

#include "player/paint/paint_fonts.h"
#include "res/pictures/pictures.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// The source pixel under the middle of a target pixel. The symbol pictures take their
// background from the face rows chosen this way, so it must stay the same as theirs.
int SourceOf(int target, int targetSize, int sourceSize) {
    return (2 * target + 1) * sourceSize / (2 * targetSize);
}

// Text drawn with its horizontal middle at x and its top at y.
void DrawCentredText(QPainter& dc, int x, int y, const QString& text) {
    const QFontMetrics metrics(dc.font());
    const int left = x - metrics.horizontalAdvance(text) / 2;
    dc.drawText(QPoint(left, y + metrics.ascent()), text);
}

} // namespace

ButtonFaces LoadButtonFaces() {
    return {LoadPicture(PictureId::FaceNormal), LoadPicture(PictureId::FacePressed),
            LoadPicture(PictureId::FaceNormal)};
}

const QImage& ChooseFace(const ButtonFaces& faces, unsigned itemState) {
    if (itemState & ItemState::Disabled)
        return faces.Disabled;
    if (itemState & ItemState::Selected)
        return faces.Pressed;
    return faces.Normal;
}

QImage StretchFace(const QImage& face, QSize size) {
    if (face.isNull() || size.isEmpty())
        return QImage();
    const QImage source = face.convertToFormat(QImage::Format_RGB32);
    QImage stretched(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(
            source.constScanLine(SourceOf(y, size.height(), source.height())));
        auto* to = reinterpret_cast<QRgb*>(stretched.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            to[x] = from[SourceOf(x, size.width(), source.width())];
    }
    return stretched;
}

void DrawButton(QPainter& dc, const QRect& item, const QImage& face, const QImage& glyph,
                const QString& caption) {
    const int w = item.width();
    const int h = item.height();
    dc.save();
    // The rightmost column stays as it is: the face covers W - 1 columns.
    const QImage stretched = StretchFace(face, QSize(w - 1, h));
    if (!stretched.isNull())
        dc.drawImage(item.topLeft(), stretched);

    if (!glyph.isNull()) {
        dc.drawImage(item.topLeft() + QPoint(w / 2 - glyph.width() / 2, h / 2 - glyph.height() / 2),
                     glyph);
    } else {
        dc.setFont(CaptionFont());
        dc.setBackgroundMode(Qt::TransparentMode);
        dc.setPen(QColor(255, 255, 255));
        DrawCentredText(dc, item.left() + w / 2 + 1, item.top() + h / 2 - 5, caption);
        dc.setPen(QColor(0, 0, 0));
        DrawCentredText(dc, item.left() + w / 2, item.top() + h / 2 - 6, caption);
    }
    dc.restore();
}

void PaintButton(QPainter& dc, const QRect& item, unsigned itemState, const ButtonFaces& faces,
                 const QImage& glyph, const QString& caption) {
    DrawButton(dc, item, ChooseFace(faces, itemState), glyph, caption);
}
