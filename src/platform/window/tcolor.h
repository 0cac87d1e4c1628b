// A colour as the program's settings keep it: 0x00BBGGRR, red in the low byte. A top byte of
// 0x80 names a system colour by its index in the low 16 bits; it is resolved through the
// application's palette when it has to become a real colour.
#pragma once

#include <QColor>
#include <cstdint>

class TColor {
public:
    constexpr TColor() = default;
    constexpr TColor(std::uint32_t value) : Value(value) {}
    constexpr TColor(int red, int green, int blue)
        : Value(static_cast<std::uint32_t>(red & 0xFF) |
                static_cast<std::uint32_t>(green & 0xFF) << 8 |
                static_cast<std::uint32_t>(blue & 0xFF) << 16) {}

    constexpr std::uint32_t GetValue() const { return Value; }
    constexpr bool IsSysColor() const { return (Value & 0xFF000000u) == 0x80000000u; }
    constexpr int Red() const { return static_cast<int>(Value & 0xFF); }
    constexpr int Green() const { return static_cast<int>(Value >> 8 & 0xFF); }
    constexpr int Blue() const { return static_cast<int>(Value >> 16 & 0xFF); }

    // The plain 0x00BBGGRR value, a system colour resolved to what it is now.
    std::uint32_t Rgb() const;
    QColor ToQColor() const;
    static TColor FromQColor(const QColor& color);

    friend constexpr bool operator==(TColor, TColor) = default;

    // System colour indexes the program uses.
    static constexpr std::uint32_t SysWindow = 0x80000005u;
    static constexpr std::uint32_t SysWindowText = 0x80000008u;
    static constexpr std::uint32_t Sys3DFace = 0x8000000Fu;

private:
    std::uint32_t Value = 0;
};
