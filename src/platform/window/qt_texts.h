// Qt's own dialogs (colour, file) speak Japanese, as the rest of the program does.
#pragma once

// Installs Qt's Japanese translation once per process; later calls do nothing. A missing
// translation file leaves Qt's English texts.
void UseJapaneseQtTexts();
