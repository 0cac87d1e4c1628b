#include "platform/window/fonts.h"

#include <QFont>
#include <QStringList>

void InstallFontSubstitutions() {
    // fontconfig does not alias these names by itself.
    const QString proportional = QStringLiteral("IPAPGothic");
    const QString fixed = QStringLiteral("IPAGothic");
    QFont::insertSubstitution(QString::fromUtf8("ＭＳ Ｐゴシック"), proportional);
    QFont::insertSubstitution(QStringLiteral("MS PGothic"), proportional);
    QFont::insertSubstitution(QString::fromUtf8("ＭＳ ゴシック"), fixed);
    QFont::insertSubstitution(QStringLiteral("MS Gothic"), fixed);
    QFont::insertSubstitutions(
        QStringLiteral("Small Fonts"),
        {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), proportional});
}
