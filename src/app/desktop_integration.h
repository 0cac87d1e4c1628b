// What the desktop expects of the program beyond its own windows: Qt's own dialogs and
// buttons (file and colour dialogs, OK / Cancel / Apply, an edit field's context menu) speak
// Japanese like the program's own texts, whatever the user's locale; and the windows name
// the program's desktop entry, so that the desktop shows its icon and name for them.
#pragma once

#include <QString>

// Installs Qt's Japanese translations (qtbase_ja) and names the desktop entry. Called once,
// after the QApplication is made.
void IntegrateWithDesktop();

// Installs qtbase_ja from the folder given, Qt's own translations folder when empty. False
// when no translation was found there; Qt then keeps its English texts.
bool InstallQtTranslations(const QString& folder = {});

// The application id that the desktop entry, the icon and the metadata are installed under.
extern const char* const DesktopEntryName;
