/*
 * Finds the shapes engraved in a small picture by their two outline greys, for tests to compare
 * with what they expect. Outside floods the background inwards from the border, while ShapesOf
 * gathers touching engraved pixels into groups, measures each group column by column and lets
 * KindOf name it from those heights. Both floods keep their own list of pixels to visit and
 * discard unsuitable ones as they are taken off. They share no state, and both rest on IsEngraved,
 * so a background pixel of either outline grey would be taken for engraving.
 */
#include "symbol_shapes.h"

#include <algorithm>
#include <utility>

bool IsEngraved(const QImage& symbol, int x, int y) {
    const int grey = qGray(symbol.pixel(x, y));
    return grey == 0x52 || grey == 0xFF;
}

// The flood moves in four directions only, so it cannot slip through an outline whose pixels touch
// just at their corners. Whatever it does not reach is engraved or enclosed.
std::vector<std::vector<bool>> Outside(const QImage& symbol) {
    const int w = symbol.width();
    const int h = symbol.height();
    std::vector<std::vector<bool>> outside(h, std::vector<bool>(w, false));
    std::vector<std::pair<int, int>> todo;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && !IsEngraved(symbol, x, y))
                todo.emplace_back(x, y);
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        // Neighbours are pushed unchecked, so the range tests must precede the lookups. Skipping
        // pixels already marked is what ends the loop.
        if (x < 0 || y < 0 || x >= w || y >= h || outside[y][x] || IsEngraved(symbol, x, y))
            continue;
        outside[y][x] = true;
        todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
    return outside;
}

namespace {

ShapeKind KindOf(const std::vector<int>& columnHeights, int height) {
    const int width = static_cast<int>(columnHeights.size());
    const bool even = std::all_of(columnHeights.begin(), columnHeights.end(),
                                  [&](int h) { return h == columnHeights.front(); });
    // Equal heights are settled first, because they would also count as sorted in both directions
    // below and pass for a triangle.
    if (even)
        return width == height ? ShapeKind::Square : ShapeKind::Bar;
    // Sorted when read backwards means the columns never grow from left to right: heights 7, 5, 3,
    // 1 in a shape 7 high point right. The tallest column must span the full height, which rules
    // out columns that are staggered up or down.
    if (std::is_sorted(columnHeights.rbegin(), columnHeights.rend()) &&
        columnHeights.front() == height)
        return ShapeKind::RightTriangle;
    if (std::is_sorted(columnHeights.begin(), columnHeights.end()) &&
        columnHeights.back() == height)
        return ShapeKind::LeftTriangle;
    return ShapeKind::Other;
}

} // namespace

std::vector<SymbolShape> ShapesOf(const QImage& symbol) {
    const int w = symbol.width();
    const int h = symbol.height();
    std::vector<std::vector<int>> group(h, std::vector<int>(w, -1));
    std::vector<SymbolShape> shapes;
    for (int y0 = 0; y0 < h; ++y0) {
        for (int x0 = 0; x0 < w; ++x0) {
            if (!IsEngraved(symbol, x0, y0) || group[y0][x0] >= 0)
                continue;
            const int id = static_cast<int>(shapes.size());
            // An untouched column keeps bottom at -1, which is how the measuring loop knows to
            // skip it.
            std::vector<int> top(w, h), bottom(w, -1);
            std::vector<std::pair<int, int>> todo = {{x0, y0}};
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                if (x < 0 || y < 0 || x >= w || y >= h || group[y][x] >= 0 ||
                    !IsEngraved(symbol, x, y))
                    continue;
                group[y][x] = id;
                top[x] = std::min(top[x], y);
                bottom[x] = std::max(bottom[x], y);
                // All eight neighbours count, so a slanting outline stays one shape. The pixel
                // itself is pushed again too, and dropped because it already has a group.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        todo.emplace_back(x + dx, y + dy);
            }
            std::vector<int> heights;
            int left = w, right = -1, first = h, last = -1;
            for (int x = 0; x < w; ++x) {
                if (bottom[x] < 0)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                first = std::min(first, top[x]);
                last = std::max(last, bottom[x]);
                // The height runs from the topmost to the lowest engraved pixel, so a hollow
                // outline measures the same as a filled shape.
                heights.push_back(bottom[x] - top[x] + 1);
            }
            shapes.push_back({KindOf(heights, last - first + 1), left, right});
        }
    }
    // The scan goes row by row and meets the shape that starts highest first, so left-to-right
    // order has to be made here.
    std::sort(shapes.begin(), shapes.end(),
              [](const SymbolShape& a, const SymbolShape& b) { return a.Left < b.Left; });
    return shapes;
}
