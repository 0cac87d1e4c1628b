// Turns a dialog template into widgets at the geometry its dialog units give.
#pragma once

#include "res/dialog_template.h"

#include <QFont>
#include <QHash>
#include <QIcon>
#include <QRect>
#include <functional>

class QWidget;

// A dialog unit is a quarter of the dialog font's average character width across and an
// eighth of its pixel size down.
struct DialogUnits {
    int BaseX = 6;  // average character width, pixels
    int BaseY = 12; // pixel size of the font
    QRect Map(int x, int y, int w, int h) const;
};

QFont DialogFont(const DialogTemplate& dialog);
DialogUnits UnitsFor(const QFont& font);

// The icon resource with this number; a null icon when there is none.
using IconSource = std::function<QIcon(int resourceId)>;

// Makes the controls of dialog as children of container, sized and placed, and answers them
// by id. Each command a control sends (a click, an edit's change, a list's selection) calls
// onCommand with the control id and the notification code. An icon static names its icon
// resource by number in its text; icons answers it.
QHash<int, QWidget*> BuildControls(const DialogTemplate& dialog, QWidget* container,
                                   const DialogUnits& units,
                                   std::function<void(int id, unsigned code)> onCommand,
                                   const IconSource& icons);
