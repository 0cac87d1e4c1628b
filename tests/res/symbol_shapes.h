// Reads the engraved shapes back out of a symbol picture, for the symbol tests.
#pragma once

#include <QImage>
#include <vector>

enum class ShapeKind { Bar, Square, RightTriangle, LeftTriangle, Other };

struct SymbolShape {
    ShapeKind Kind;
    int Left;
    int Right; // inclusive
};

// The cut-in pixels: the darkest grey and white, which the gradient behind never uses.
bool IsEngraved(const QImage& symbol, int x, int y);

// The pixels outside every shape: the ones that the plain background joins to the border.
std::vector<std::vector<bool>> Outside(const QImage& symbol);

// The shapes from left to right, each one group of touching engraved pixels.
std::vector<SymbolShape> ShapesOf(const QImage& symbol);
