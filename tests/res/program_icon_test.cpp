// Icon 1001, the program's own: every size in the resources and in the drawn files, and the
// scalable drawing beside them.
#include "res/pictures/pictures.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// The sizes up to 64 belong to both icons; 128 and 256 belong to the program icon alone.
constexpr int Sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The folder is joined to the slash by the compiler, so DRAWN_FOLDER has to be a string literal.
QString Drawn(const QString& name) {
    return QStringLiteral(DRAWN_FOLDER "/") + name;
}

} // namespace

TEST(ProgramIcon, TheIconHasEverySize) {
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> available = icon.availableSizes();
    for (int size : Sizes) {
        EXPECT_TRUE(available.contains(QSize(size, size))) << size;
        // An icon may answer with a smaller pixmap than asked for, so the size that comes back is
        // checked as well as the list.
        EXPECT_EQ(icon.pixmap(QSize(size, size)).size(), QSize(size, size)) << size;
    }
}

TEST(ProgramIcon, TheIconsHoldTheDrawnPicturesAndTheWindowsOnlyTheSmallSizes) {
    const QIcon program = ProgramIcon();
    const QIcon window = WindowIcon();
    for (int size : Sizes) {
        SCOPED_TRACE(size);
        // QImage equality takes the pixel format into account, so both sides are brought to the
        // same one before they are compared.
        const QImage drawn = QImage(Drawn(QStringLiteral("program_icon_%1.png").arg(size)))
                                 .convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(
            program.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32),
            drawn);
        EXPECT_EQ(window.availableSizes().contains(QSize(size, size)), size <= 64);
    }
}

// A dialog's icon static names its icon by resource number: 1001 is the program icon, and a
// number the program has no icon for gives none rather than some other picture.
TEST(ProgramIcon, IconResourceAnswersIcon1001AndNothingElse) {
    const QIcon icon = IconResource(1001);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), ProgramIcon().availableSizes());
    EXPECT_EQ(icon.pixmap(QSize(32, 32)).toImage(), ProgramIcon().pixmap(QSize(32, 32)).toImage());
    // 1 and 7 are numbers of button bitmaps, 1000 and 1002 sit either side of the icon's, and
    // -1001 differs from it only in sign.
    for (int other : {0, 1, 7, 1000, 1002, -1001})
        EXPECT_TRUE(IconResource(other).isNull()) << other;
}

TEST(ProgramIcon, EachPngIsARoundedFaceOnATransparentSurround) {
    for (int size : Sizes) {
        SCOPED_TRACE(size);
        const QImage image(Drawn(QStringLiteral("program_icon_%1.png").arg(size)));
        ASSERT_EQ(image.size(), QSize(size, size));
        ASSERT_TRUE(image.hasAlphaChannel());
        const int last = size - 1;
        for (QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
        // The olive display strip near the top.
        const QRgb strip = image.pixel(size * 3 / 4, size * 27 / 100);
        // The sample point scales with the picture in whole numbers: (12, 4) at size 16 and (192,
        // 69) at 256. Olive shows as red and green both well above blue, with a margin instead of
        // an exact colour.
        EXPECT_GT(qRed(strip), qBlue(strip) + 60);
        EXPECT_GT(qGreen(strip), qBlue(strip) + 60);
    }
}

TEST(ProgramIcon, TheScalableDrawingIsAnSvgOfTheSameCanvas) {
    QFile file(Drawn(QStringLiteral("program_icon.svg")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&file);
    int shapes = 0;
    // Stays true until the first element is met, so a file without any element fails the check
    // after the loop.
    bool root = true;
    // The reader also counts as at its end after a parse error, so the loop stops on broken XML
    // and hasError must be asked afterwards.
    while (!svg.atEnd()) {
        if (svg.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (root) {
            EXPECT_EQ(svg.name(), QStringLiteral("svg"));
            EXPECT_EQ(svg.attributes().value(QStringLiteral("viewBox")),
                      QStringLiteral("0 0 256 256"));
            root = false;
        }
        // The root passes through here too, but its name is not among those counted.
        const auto name = svg.name();
        if (name == QStringLiteral("rect") || name == QStringLiteral("ellipse") ||
            name == QStringLiteral("polygon"))
            ++shapes;
    }
    EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
    EXPECT_FALSE(root);
    EXPECT_GT(shapes, 5);
}
