#include "res/pictures/pictures.h"

#include "res/pictures/picture_files.h"

#include <QHash>
#include <QString>

namespace {

QString ResourcePath(const char* name) {
    return QStringLiteral(":/sonavert/pictures/") + QString::fromLatin1(name);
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
            return *decoded.insert(id, QImage(ResourcePath(file.Name), "BMP"));
    }
    return QImage();
}

QIcon WindowIcon() {
    // The window system is handed every size an icon has; the larger ones come from the
    // installed icon theme, through the desktop entry.
    QIcon icon;
    for (int size : ProgramIconSizes) {
        if (size <= 64)
            icon.addFile(ResourcePath(ProgramIconPng).arg(size), QSize(size, size));
    }
    return icon;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : ProgramIconSizes)
        icon.addFile(ResourcePath(ProgramIconPng).arg(size), QSize(size, size));
    return icon;
}

QIcon IconResource(int id) {
    return id == ProgramIconId ? ProgramIcon() : QIcon();
}
