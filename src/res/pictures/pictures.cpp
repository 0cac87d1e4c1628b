#include "res/pictures/pictures.h"

#include "res/pictures/picture_files.h"

#include <QString>

namespace {

QString ResourcePath(const char* name) {
    return QStringLiteral(":/sonavert/pictures/") + QString::fromLatin1(name);
}

} // namespace

QImage LoadPicture(int id) {
    for (const PictureFile& file : BitmapFiles) {
        if (file.Id == id)
            return QImage(ResourcePath(file.Name), "BMP");
    }
    return QImage();
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : ProgramIconSizes)
        icon.addFile(ResourcePath(ProgramIconPng).arg(size), QSize(size, size));
    return icon;
}
