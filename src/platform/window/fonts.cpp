#include "platform/window/fonts.h"

#include "res/font_faces.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <QThread>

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

QFont FaceFont(const char* face) {
    const QString name = QString::fromUtf8(face ? face : "");
    QStringList families = QFont::substitutes(name);
    families.append(name);
    QFont font;
    font.setFamilies(families);
    return font;
}

FontDatabaseLoad::FontDatabaseLoad() {
    // Any question to the database fills it first; the fonts' own files are opened later, by
    // the thread that draws with them.
    Thread.reset(QThread::create([] { QFontDatabase::families(); }));
    Thread->start();
}

FontDatabaseLoad::~FontDatabaseLoad() {
    Wait();
}

void FontDatabaseLoad::Wait() {
    Thread->wait();
}
