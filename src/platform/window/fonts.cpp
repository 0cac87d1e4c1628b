#include "platform/window/fonts.h"

#include "res/font_faces.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

void Substitute(const char* face, const QStringList& installed) {
    const QString name = QString::fromUtf8(face);
    QFont::removeSubstitutions(name);
    QFont::insertSubstitutions(name, installed);
}

// The widths a load measured, by the font's key, and the fonts a load still measures. Only
// the standard library's types cross between the threads: Qt's shared strings count their
// users in ways that a race detector cannot follow.
struct MeasuredWidths {
    std::mutex Lock;
    std::condition_variable Measured;
    std::map<std::string, int> Widths;
    std::set<std::string> Pending;
};

MeasuredWidths& Measured() {
    static MeasuredWidths widths;
    return widths;
}

// The font's key, with every family it asks for (the key itself names the first only).
std::string KeyOf(const QFont& font) {
    return (font.families().join(QLatin1Char('\x1f')) + QLatin1Char('\n') + font.key())
        .toStdString();
}

// What a font asks for, to be made again on the measuring thread.
struct FontRequest {
    std::string Key;
    std::vector<std::string> Families;
    int PixelSize = -1;
    double PointSize = -1;
    int Weight = QFont::Normal;
    bool Italic = false;
    QFont::StyleHint Hint = QFont::AnyStyle;
    QFont::StyleStrategy Strategy = QFont::PreferDefault;
};

FontRequest RequestOf(const QFont& font) {
    FontRequest request;
    request.Key = KeyOf(font);
    for (const QString& family : font.families())
        request.Families.push_back(family.toStdString());
    request.PixelSize = font.pixelSize();
    request.PointSize = font.pointSizeF();
    request.Weight = font.weight();
    request.Italic = font.italic();
    request.Hint = font.styleHint();
    request.Strategy = font.styleStrategy();
    return request;
}

QFont FontOf(const FontRequest& request) {
    QFont font;
    QStringList families;
    for (const std::string& family : request.Families)
        families.append(QString::fromStdString(family));
    font.setFamilies(families);
    if (request.PixelSize > 0)
        font.setPixelSize(request.PixelSize);
    else if (request.PointSize > 0)
        font.setPointSizeF(request.PointSize);
    font.setWeight(QFont::Weight(request.Weight));
    font.setItalic(request.Italic);
    font.setStyleHint(request.Hint, request.Strategy);
    return font;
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
    const std::string key = KeyOf(font);
    {
        MeasuredWidths& measured = Measured();
        std::unique_lock<std::mutex> locked(measured.Lock);
        measured.Measured.wait(locked, [&] { return measured.Pending.count(key) == 0; });
        if (const auto found = measured.Widths.find(key); found != measured.Widths.end())
            return found->second;
    }
    return QFontMetrics(font).averageCharWidth();
}

FontDatabaseLoad::FontDatabaseLoad(const QList<QFont>& measured) {
    std::vector<FontRequest> requests;
    {
        MeasuredWidths& widths = Measured();
        const std::lock_guard<std::mutex> locked(widths.Lock);
        for (const QFont& font : measured) {
            // A font that asks for more than a request carries is left to the asking thread.
            FontRequest request = RequestOf(font);
            if (KeyOf(FontOf(request)) != request.Key)
                continue;
            widths.Pending.insert(request.Key);
            requests.push_back(std::move(request));
        }
    }
    // Any question to the database fills it first. The question asked answers no name: the
    // names are the database's own strings, made on whichever thread filled it and handed
    // over under Qt's lock, which a race detector cannot see; a copy of them let go here
    // would look like a race. The faces measured here are let go with the thread: the
    // window's thread loads the faces it draws with itself.
    Thread = std::thread([requests = std::move(requests)] {
        QFontDatabase::hasFamily(QStringLiteral("IPAGothic"));
        for (const FontRequest& request : requests) {
            const int width = QFontMetrics(FontOf(request)).averageCharWidth();
            MeasuredWidths& widths = Measured();
            const std::lock_guard<std::mutex> locked(widths.Lock);
            widths.Widths[request.Key] = width;
            widths.Pending.erase(request.Key);
            widths.Measured.notify_all();
        }
    });
}

FontDatabaseLoad::~FontDatabaseLoad() {
    Wait();
}

void FontDatabaseLoad::Wait() {
    if (Thread.joinable())
        Thread.join();
}
