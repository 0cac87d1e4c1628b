#include "app/desktop_integration.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

const char* const DesktopEntryName = SONAVERT_APP_ID;

bool InstallQtTranslations(const QString& folder) {
    const QString from =
        folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // The program's own texts are Japanese for every user, so Qt's are too: the file is
    // named, not chosen by the user's locale.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ja"), from))
        return false;
    QCoreApplication::installTranslator(translator.get());
    // The application keeps it for its whole life.
    translator.release()->setParent(QCoreApplication::instance());
    return true;
}

void IntegrateWithDesktop() {
    InstallQtTranslations();
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopEntryName));
}
