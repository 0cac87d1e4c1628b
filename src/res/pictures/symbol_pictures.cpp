#include "res/pictures/symbol_pictures.h"

#include "res/pictures/face_pictures.h"

#include <array>
#include <cstdlib>

namespace {

constexpr std::uint8_t White = 0xFF;
constexpr std::uint8_t Darkest = 0x52;

// Every symbol is ten rows high, rows 1 to 10.
constexpr int Top = 1;
constexpr int Bottom = 11; // one past the last row

using Mask = std::array<std::array<bool, SymbolWidth>, SymbolHeight>;

void AddBar(Mask& mask, int left, int width) {
    for (int y = Top; y < Bottom; ++y)
        for (int x = left; x < left + width; ++x)
            mask[y][x] = true;
}

// A triangle with its upright edge on column `base` and its point `width` pixels to the right
// (or to the left when width is negative); a pixel belongs to it when its middle does.
void AddTriangle(Mask& mask, int base, int width) {
    const double half = (Bottom - Top) / 2.0;
    const double middle = Top + half;
    for (int y = Top; y < Bottom; ++y) {
        const double reach = std::abs(width) * (1.0 - std::abs(y + 0.5 - middle) / half);
        for (int i = 0; i < std::abs(width); ++i) {
            if (i + 0.5 <= reach)
                mask[y][width > 0 ? base + i : base - i] = true;
        }
    }
}

Mask ShapeOf(Symbol symbol) {
    Mask mask{};
    switch (symbol) {
    case Symbol::Next:
        AddTriangle(mask, 2, 5);
        AddTriangle(mask, 8, 5);
        AddBar(mask, 14, 2);
        break;
    case Symbol::Pause:
        AddBar(mask, 5, 3);
        AddBar(mask, 10, 3);
        break;
    case Symbol::Play:
        AddTriangle(mask, 5, 9);
        break;
    case Symbol::Previous:
        AddBar(mask, 2, 2);
        AddTriangle(mask, 9, -5);
        AddTriangle(mask, 15, -5);
        break;
    case Symbol::Stop:
        AddBar(mask, 4, 10);
        break;
    }
    return mask;
}

bool Inside(const Mask& mask, int x, int y) {
    return x >= 0 && y >= 0 && x < SymbolWidth && y < SymbolHeight && mask[y][x];
}

} // namespace

GreyBitmap DrawSymbol(Symbol symbol) {
    GreyBitmap picture(SymbolWidth, SymbolHeight);
    const int firstButtonRow = SymbolButtonHeight / 2 - SymbolHeight / 2;
    for (int y = 0; y < SymbolHeight; ++y) {
        const std::uint8_t background =
            FaceGradient(FaceRowSeenAt(firstButtonRow + y, SymbolButtonHeight));
        for (int x = 0; x < SymbolWidth; ++x)
            picture.SetLevel(x, y, background);
    }

    // Cut into the face: the edges that face the light from the upper left lie in shadow,
    // the edges facing away catch it. The inside keeps the face's own grey.
    const Mask mask = ShapeOf(symbol);
    for (int y = 0; y < SymbolHeight; ++y) {
        for (int x = 0; x < SymbolWidth; ++x) {
            if (!mask[y][x])
                continue;
            if (!Inside(mask, x, y - 1) || !Inside(mask, x - 1, y))
                picture.SetLevel(x, y, Darkest);
            else if (!Inside(mask, x, y + 1) || !Inside(mask, x + 1, y))
                picture.SetLevel(x, y, White);
        }
    }
    return picture;
}
