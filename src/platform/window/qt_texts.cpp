#include "platform/window/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

void UseJapaneseQtTexts() {
    static bool tried = false;
    if (tried || !QCoreApplication::instance())
        return;
    tried = true;
    // Parented to the application, so it lives exactly as long as the texts it gives.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
