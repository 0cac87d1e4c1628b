/*
 * Holds a picture as one palette index per pixel: greys become indices when they are set and turn
 * back into greys when they are read, so a level outside ButtonGreys comes back as its nearest
 * neighbour. BmpBytes packs those indices two to a byte behind headers that it writes field by
 * field. Callers must keep x and y inside the picture, because pixels are found by y * width + x
 * alone.
 */
#include "res/pictures/grey_bitmap.h"

#include <cstdlib>

namespace {

// Low byte first on any machine, as BMP fields require: 0x1234 goes out as 34 12.
void PutU16(std::string& out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8 & 0xFF));
}

void PutU32(std::string& out, std::uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

constexpr std::uint32_t FileHeaderSize = 14;
constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint32_t PaletteSize = 16 * 4;
// 96 pixels an inch, the screen the pictures were drawn for.
constexpr std::uint32_t PixelsPerMetre = 3780;

} // namespace

// The strict comparison lets the earlier, darker grey win a tie: 0x5A is 8 away from both 0x52 and
// 0x62 and gives index 0.
int GreyIndex(int level) {
    int best = 0;
    for (int i = 1; i < static_cast<int>(ButtonGreys.size()); ++i) {
        if (std::abs(ButtonGreys[i] - level) < std::abs(ButtonGreys[best] - level))
            best = i;
    }
    return best;
}

GreyBitmap::GreyBitmap(int width, int height, std::uint8_t level)
    : PixelsWide(width), PixelsHigh(height), Indices(static_cast<std::size_t>(width * height),
                                                     static_cast<std::uint8_t>(GreyIndex(level))) {}

std::uint8_t GreyBitmap::Level(int x, int y) const {
    return ButtonGreys[Indices[static_cast<std::size_t>(y * PixelsWide + x)]];
}

void GreyBitmap::SetLevel(int x, int y, std::uint8_t level) {
    Indices[static_cast<std::size_t>(y * PixelsWide + x)] =
        static_cast<std::uint8_t>(GreyIndex(level));
}

std::string GreyBitmap::BmpBytes() const {
    // Bits are rounded up to whole 32-bit words: 18 pixels take 72 bits, so 3 words or 12 bytes,
    // of which 9 hold pixels.
    const std::uint32_t stride = (static_cast<std::uint32_t>(PixelsWide) * 4 + 31) / 32 * 4;
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(PixelsHigh);
    const std::uint32_t bitsOffset = FileHeaderSize + InfoHeaderSize + PaletteSize;

    std::string out;
    out += "BM";
    PutU32(out, bitsOffset + imageSize);
    PutU32(out, 0); // two reserved words
    PutU32(out, bitsOffset);

    PutU32(out, InfoHeaderSize);
    PutU32(out, static_cast<std::uint32_t>(PixelsWide));
    PutU32(out, static_cast<std::uint32_t>(PixelsHigh)); // positive: bottom row first
    PutU16(out, 1);                                      // planes
    PutU16(out, 4);                                      // bits a pixel
    PutU32(out, 0);                                      // no compression
    PutU32(out, imageSize);
    PutU32(out, PixelsPerMetre);
    PutU32(out, PixelsPerMetre);
    PutU32(out, 16); // colours used
    PutU32(out, 0);  // all of them important

    for (std::uint8_t grey : ButtonGreys) {
        for (int channel = 0; channel < 3; ++channel) // blue, green, red
            out.push_back(static_cast<char>(grey));
        // A palette entry is four bytes long; the last is reserved and stays zero.
        out.push_back(0);
    }

    for (int y = PixelsHigh - 1; y >= 0; --y) {
        // Starting from zeros supplies the padding and lets each half byte be OR-ed in.
        std::string row(stride, '\0');
        for (int x = 0; x < PixelsWide; ++x) {
            const unsigned index = Indices[static_cast<std::size_t>(y * PixelsWide + x)];
            auto& byte = reinterpret_cast<unsigned char&>(row[static_cast<std::size_t>(x / 2)]);
            // Indices 3 and 10 side by side, the left one at an even x, become 0x3A.
            byte = static_cast<unsigned char>(byte | (x % 2 == 0 ? index << 4 : index));
        }
        out += row;
    }
    return out;
}
