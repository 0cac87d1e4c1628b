/*
 * Picks the area a window belongs to, then clamps each axis on its own. PlaceOnScreens works
 * purely on the rectangles it is given; AvailableScreenAreas supplies those of the live screens.
 */
#include "platform/window/screen_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <limits>

namespace {

qint64 OverlapArea(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// Squared distance between the nearest points of the two rectangles.
qint64 Distance(const QRect& a, const QRect& b) {
    // At most one difference is positive, and overlapping spans give 0. QRect's right edge is
    // inclusive, so touching rectangles are 1 apart.
    const qint64 dx =
        std::max({qint64(0), qint64(b.left()) - a.right(), qint64(a.left()) - b.right()});
    const qint64 dy =
        std::max({qint64(0), qint64(b.top()) - a.bottom(), qint64(a.top()) - b.bottom()});
    return dx * dx + dy * dy;
}

int Fit(int position, int size, int areaStart, int areaSize) {
    // Also keeps the clamp below valid: its upper bound must not fall under areaStart. Position
    // 1800, size 400 in an area 0 to 1920 gives 1520.
    if (size >= areaSize)
        return areaStart;
    return std::clamp(position, areaStart, areaStart + areaSize - size);
}

} // namespace

QPoint PlaceOnScreens(const QRect& window, const QList<QRect>& areas) {
    if (areas.isEmpty())
        return window.topLeft();
    for (const QRect& area : areas) {
        if (area.contains(window))
            return window.topLeft();
    }
    const QRect* best = &areas.front();
    // Below any real overlap, so the first area is always taken; on equal results the earlier area
    // stays.
    qint64 bestOverlap = -1;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const QRect& area : areas) {
        const qint64 overlap = OverlapArea(window, area);
        const qint64 distance = Distance(window, area);
        if (overlap > bestOverlap ||
            (overlap == 0 && bestOverlap == 0 && distance < bestDistance)) {
            best = &area;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    return QPoint(Fit(window.left(), window.width(), best->left(), best->width()),
                  Fit(window.top(), window.height(), best->top(), best->height()));
}

QList<QRect> AvailableScreenAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}
