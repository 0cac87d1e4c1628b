// The text a widget shows, whatever kind of widget it is: a button's or a label's text, an
// edit's contents, or a window's caption.
#pragma once

#include <QString>

class QWidget;

QString WidgetText(const QWidget* widget);
void SetWidgetText(QWidget* widget, const QString& text);
