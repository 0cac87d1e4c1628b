// Small helpers for the painting tests: images to paint into and ways to look at them.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <vector>

// An image to paint on, filled with a colour that no picture of ours uses, so that pixels
// left alone stand out.
inline const QColor Untouched(0xFF, 0x00, 0xFF);
QImage Canvas(QSize size, QColor fill = Untouched);

// Whether the part of `image` at `at` is exactly `part`.
bool Holds(const QImage& image, QPoint at, const QImage& part);

// The pixels of a colour inside an area.
std::vector<QPoint> PixelsOf(const QImage& image, QColor colour, QRect area);
int CountOf(const QImage& image, QColor colour, QRect area);

// The pixels in an area that are not of a colour.
int CountOther(const QImage& image, QColor colour, QRect area);
