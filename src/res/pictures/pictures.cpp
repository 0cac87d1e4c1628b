#include "res/pictures/pictures.h"

#include "res/pictures/picture_files.h"

#include <QHash>
#include <QImageReader>
#include <QPixmap>
#include <QString>

namespace {

QString ResourcePath(const char* name) {
    return QStringLiteral(":/sonavert/pictures/") + QString::fromLatin1(name);
}

// Each picture is read in the format it is kept in, with the reader's guessing turned off: to
// guess, it would first load every image-format plugin of the system (SVG, GIF, ICO, JPEG and
// their libraries), a millisecond of the start and memory that the player never uses.
QImage ReadPicture(const QString& path, const char* format) {
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The icon's pictures, decoded now: the window system is handed every size at once anyway.
QIcon IconOfSizes(int largest) {
    QIcon icon;
    for (int size : ProgramIconSizes) {
        if (size <= largest)
            icon.addPixmap(
                QPixmap::fromImage(ReadPicture(ResourcePath(ProgramIconPng).arg(size), "PNG")));
    }
    return icon;
}

} // namespace

QImage LoadPicture(int id) {
    // Decoded once: the eight player buttons each hold the two faces, and a copy of a QImage
    // shares its pixels until one side changes them.
    static QHash<int, QImage> decoded;
    if (const auto found = decoded.constFind(id); found != decoded.cend())
        return *found;
    for (const PictureFile& file : BitmapFiles) {
        if (file.Id == id)
            return *decoded.insert(id, ReadPicture(ResourcePath(file.Name), "BMP"));
    }
    return QImage();
}

QIcon WindowIcon() {
    // The window system is handed every size an icon has; the larger ones come from the
    // installed icon theme, through the desktop entry.
    return IconOfSizes(64);
}

QIcon ProgramIcon() {
    return IconOfSizes(ProgramIconSizes.back());
}

QIcon IconResource(int id) {
    return id == ProgramIconId ? ProgramIcon() : QIcon();
}
