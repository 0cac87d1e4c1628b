#include "platform/window/fonts.h"

#include "res/font_faces.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <condition_variable>
#include <mutex>

namespace {

void Substitute(const char* face, const QStringList& installed) {
    const QString name = QString::fromUtf8(face);
    QFont::removeSubstitutions(name);
    QFont::insertSubstitutions(name, installed);
}

// The widths a load measured, by the font's key, and the fonts a load still measures.
struct MeasuredWidths {
    std::mutex Lock;
    std::condition_variable Measured;
    QHash<QString, int> Widths;
    QSet<QString> Pending;
};

MeasuredWidths& Measured() {
    static MeasuredWidths widths;
    return widths;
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

int AverageCharWidth(const QFont& font) {
    const QString key = font.key();
    {
        MeasuredWidths& measured = Measured();
        std::unique_lock<std::mutex> locked(measured.Lock);
        measured.Measured.wait(locked, [&] { return !measured.Pending.contains(key); });
        if (const auto found = measured.Widths.constFind(key); found != measured.Widths.cend())
            return *found;
    }
    return QFontMetrics(font).averageCharWidth();
}

FontDatabaseLoad::FontDatabaseLoad(const QList<QFont>& measured) {
    // Each font is copied apart from the caller's: a font keeps the faces it was measured with,
    // and the caller's own may be measured at the same time on its own thread.
    QList<QFont> fonts;
    QStringList keys;
    {
        MeasuredWidths& widths = Measured();
        const std::lock_guard<std::mutex> locked(widths.Lock);
        for (const QFont& font : measured) {
            QFont apart = font;
            apart.setStyleStrategy(font.styleStrategy());
            fonts.append(apart);
            keys.append(font.key());
            widths.Pending.insert(keys.back());
        }
    }
    // Any question to the database fills it first. The faces measured here are let go with
    // the thread: the window's thread loads the faces it draws with itself.
    Thread.reset(QThread::create([fonts, keys] {
        QFontDatabase::families();
        for (qsizetype i = 0; i < fonts.size(); ++i) {
            const int width = QFontMetrics(fonts[i]).averageCharWidth();
            MeasuredWidths& widths = Measured();
            const std::lock_guard<std::mutex> locked(widths.Lock);
            widths.Widths.insert(keys[i], width);
            widths.Pending.remove(keys[i]);
            widths.Measured.notify_all();
        }
    }));
    Thread->start();
}

FontDatabaseLoad::~FontDatabaseLoad() {
    Wait();
}

void FontDatabaseLoad::Wait() {
    Thread->wait();
}
