#include "player/paint/paint_fonts.h"

#include "res/player_texts.h"

#include <QStringList>

namespace {

void Substitute(const char* face, const QStringList& installed) {
    const QString name = QString::fromUtf8(face);
    QFont::removeSubstitutions(name);
    QFont::insertSubstitutions(name, installed);
}

} // namespace

void InstallFontSubstitutions() {
    // fontconfig would hand an unknown name its default face, which need not hold Japanese.
    const QStringList pGothic = {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")};
    const QStringList gothic = {QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic")};
    Substitute(FontFaces::PGothic, pGothic);
    Substitute(FontFaces::PGothicLatin, pGothic);
    Substitute(FontFaces::Gothic, gothic);
    Substitute(FontFaces::GothicLatin, gothic);
    // Small Fonts was a bitmap face made for tiny sizes; of the sans faces here, DejaVu Sans
    // keeps its letters apart best at nine pixels (the condensed cut runs them together).
    Substitute(FontFaces::SmallFonts,
               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
}

QFont DisplayFont() {
    QFont font(QString::fromUtf8(FontFaces::PGothic));
    font.setPixelSize(12);
    font.setWeight(QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont CaptionFont() {
    QFont font(QString::fromUtf8(FontFaces::SmallFonts));
    font.setPixelSize(9);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    // A draft-quality face of nine pixels: crisp pixels read better than grey ones, and the
    // white copy under the black one only makes the embossing when both are solid.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}
