#include "res/pictures/face_pictures.h"

namespace {

constexpr int WhiteRows = 3;
constexpr int DarkestRow = FaceHeight - 2;
constexpr std::uint8_t White = 0xFF;
constexpr std::uint8_t Light = 0xEF;
constexpr std::uint8_t Darkest = 0x52;
constexpr std::uint8_t Middle = 0x7F;

} // namespace

std::uint8_t FaceGradient(int row) {
    if (row < WhiteRows)
        return White;
    // A straight line from white at the last white row to the darkest grey, each row taking
    // the nearest of the sixteen greys; the greys are dense at the light end, so the light
    // part runs smoothly and the few dark greys gather at the bottom edge.
    const int steps = DarkestRow - (WhiteRows - 1);
    const int target = White - ((row - (WhiteRows - 1)) * (White - Darkest) + steps / 2) / steps;
    return ButtonGreys[static_cast<std::size_t>(GreyIndex(target))];
}

int FaceRowSeenAt(int buttonRow, int buttonHeight) {
    return (2 * buttonRow + 1) * FaceHeight / (2 * buttonHeight);
}

GreyBitmap DrawNormalFace() {
    GreyBitmap face(FaceWidth, FaceHeight);
    for (int y = 0; y < FaceHeight; ++y) {
        for (int x = 0; x < FaceWidth; ++x) {
            std::uint8_t level = FaceGradient(y);
            if (y == FaceHeight - 1)
                level = Middle;
            else if (x == 0)
                level = Light;
            else if (x == FaceWidth - 1)
                level = Darkest;
            face.SetLevel(x, y, level);
        }
    }
    return face;
}

GreyBitmap DrawPressedFace() {
    GreyBitmap face(FaceWidth, FaceHeight);
    for (int y = 0; y < FaceHeight; ++y) {
        for (int x = 0; x < FaceWidth; ++x) {
            const bool frame = x == 0 || y == 0 || x == FaceWidth - 1 || y == FaceHeight - 1;
            // Pushed in: the light falls one row lower than on the raised face.
            face.SetLevel(x, y, frame ? Darkest : FaceGradient(y - 1));
        }
    }
    return face;
}
