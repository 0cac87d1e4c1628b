// Draws every picture of the program into one folder:
//   draw_pictures FOLDER
// The pictures in the source tree are this program's output; the build checks that they
// still are, so a change to a picture is a change to this code.
#include "res/pictures/face_pictures.h"
#include "res/pictures/picture_files.h"
#include "res/pictures/program_icon.h"
#include "res/pictures/symbol_pictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <cstdio>

namespace {

// Truncating drops the old contents, so a shorter picture leaves no tail of a longer one. A short
// write counts as a failure, reported here with the path, so callers only keep the result.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Encodes in memory, so PNG files go through WriteFile like the others. PNG is lossless: the
// compression setting changes the size, not the pixels.
QByteArray PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(100);
    writer.write(image);
    return bytes;
}

GreyBitmap DrawBitmap(int id) {
    switch (id) {
    case 1:
        return DrawNormalFace();
    case 2:
        return DrawPressedFace();
    case 3:
        return DrawSymbol(Symbol::Next);
    case 4:
        return DrawSymbol(Symbol::Pause);
    case 5:
        return DrawSymbol(Symbol::Play);
    case 6:
        return DrawSymbol(Symbol::Previous);
    // Any id without a case of its own also lands here, so a new entry in BitmapFiles needs a case
    // or it gets the stop symbol.
    default:
        return DrawSymbol(Symbol::Stop);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_pictures FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Also succeeds when the folder already exists, so the program can be run again over its
    // earlier output.
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "draw_pictures: cannot make %s\n", argv[1]);
        return 1;
    }

    // Gathered with &=, which does not short-circuit: after one failed file the rest are still
    // written, and the exit status is 1.
    bool written = true;
    for (const PictureFile& file : BitmapFiles) {
        const std::string bmp = DrawBitmap(file.Id).BmpBytes();
        // The size is passed along because a BMP holds zero bytes, at which a plain C string would
        // end.
        written &= WriteFile(folder.filePath(QString::fromLatin1(file.Name)),
                             QByteArray(bmp.data(), static_cast<qsizetype>(bmp.size())));
    }
    for (int size : ProgramIconSizes) {
        written &= WriteFile(folder.filePath(QString::fromLatin1(ProgramIconPng).arg(size)),
                             PngBytes(RenderProgramIcon(size)));
    }
    written &= WriteFile(folder.filePath(QString::fromLatin1(ProgramIconSvgName)),
                         ProgramIconSvg().toUtf8());
    return written ? 0 : 1;
}
