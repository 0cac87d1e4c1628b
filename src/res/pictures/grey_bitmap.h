// A picture of the button set: palette indices into the sixteen button greys, written as a
// 16-colour BMP file (4 bits a pixel), the form in which the button pictures are kept.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The sixteen greys of the button pictures, darkest first; red, green and blue are equal.
inline constexpr std::array<std::uint8_t, 16> ButtonGreys = {
    0x52, 0x62, 0x7F, 0x8C, 0x94, 0x9C, 0xA5, 0xAD, 0xB5, 0xBD, 0xC6, 0xCE, 0xD6, 0xDE, 0xEF, 0xFF,
};

// The index of a grey that is one of ButtonGreys; the nearest one otherwise.
int GreyIndex(int level);

class GreyBitmap {
public:
    GreyBitmap(int width, int height, std::uint8_t level = 0xFF);

    int Width() const { return PixelsWide; }
    int Height() const { return PixelsHigh; }

    // Grey levels, not indices: the drawing code thinks in the greys it sees.
    std::uint8_t Level(int x, int y) const;
    void SetLevel(int x, int y, std::uint8_t level);

    // The whole BMP file: file header, information header, the palette and the rows,
    // bottom row first, two pixels a byte (left one in the high half), rows padded to 4 bytes.
    std::string BmpBytes() const;

private:
    int PixelsWide;
    int PixelsHigh;
    std::vector<std::uint8_t> Indices;
};
