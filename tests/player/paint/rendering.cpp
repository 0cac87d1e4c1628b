/*
 * Makes images for the painting tests and reads them back pixel by pixel. Both counts go through
 * PixelsOf, which clips the area to the image first.
 */
#include "rendering.h"

QImage Canvas(QSize size, QColor fill) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

bool Holds(const QImage& image, QPoint at, const QImage& part) {
    // QImage's == compares formats too, hence the conversion.
    return image.copy(QRect(at, part.size())) == part.convertToFormat(image.format());
}

std::vector<QPoint> PixelsOf(const QImage& image, QColor colour, QRect area) {
    std::vector<QPoint> found;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                found.emplace_back(x, y);
    return found;
}

int CountOf(const QImage& image, QColor colour, QRect area) {
    return static_cast<int>(PixelsOf(image, colour, area).size());
}

int CountOther(const QImage& image, QColor colour, QRect area) {
    // Clipped before its size is taken, so that pixels outside the image do not count as other.
    area &= image.rect();
    return area.width() * area.height() - CountOf(image, colour, area);
}
