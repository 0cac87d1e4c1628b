#include "player/paint/paint_fonts.h"

#include "platform/window/fonts.h"
#include "res/font_faces.h"

QFont DisplayFont() {
    QFont font = FaceFont(FontFaces::PGothic);
    font.setPixelSize(12);
    font.setWeight(QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont CaptionFont() {
    QFont font = FaceFont(FontFaces::SmallFonts);
    font.setPixelSize(9);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    // A draft-quality face of nine pixels: crisp pixels read better than grey ones, and the
    // white copy under the black one only makes the embossing when both are solid.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}
