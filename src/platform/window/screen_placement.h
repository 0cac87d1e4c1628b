// Keeping a top-level window within reach: a position stored on a machine whose screens have
// changed since (a monitor unplugged, a smaller resolution) must not open the window where
// nobody can see or grab it.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// The top-left corner that puts window (outer edges, screen coordinates) wholly inside one of
// the screens' available areas: its own when it is inside one already; otherwise on the area
// it overlaps most, or that is nearest when it overlaps none, moved by as little as it takes.
// A window larger than that area keeps to its top-left corner. Without areas, its own.
QPoint PlaceOnScreens(const QRect& window, const QList<QRect>& areas);

// The available areas (without panels and docks) of the screens Qt knows.
QList<QRect> AvailableScreenAreas();
