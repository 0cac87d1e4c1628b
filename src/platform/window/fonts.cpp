#include "platform/window/fonts.h"

#include "res/player_texts.h"

#include <QFont>
#include <QStringList>

#include <dlfcn.h>
#include <thread>

namespace {

std::thread& FontConfigurationReader() {
    static std::thread reader;
    return reader;
}

void Substitute(const char* face, const QStringList& installed) {
    const QString name = QString::fromUtf8(face);
    QFont::removeSubstitutions(name);
    QFont::insertSubstitutions(name, installed);
}

} // namespace

void StartReadingFontConfiguration() {
    // fontconfig comes with Qt's GUI library; Qt reads its configuration the same way, later,
    // and finds it read. fontconfig guards its own state.
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (init != nullptr && !FontConfigurationReader().joinable())
        FontConfigurationReader() = std::thread([init] { init(); });
}

void InstallFontSubstitutions() {
    if (FontConfigurationReader().joinable())
        FontConfigurationReader().join();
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
