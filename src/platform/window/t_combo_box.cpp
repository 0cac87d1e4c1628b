/*
 * Puts byte strings into a Qt combo box that the parent dialog built, with the raw bytes in each
 * item's data beside the display text. The widget is looked up anew on each call, so without it
 * reads answer empty, zero or CB_ERR and changes do nothing.
 */
#include "platform/window/t_combo_box.h"

#include "platform/text/display_text.h"

#include <QByteArray>
#include <QComboBox>
#include <QSignalBlocker>

QComboBox* TComboBox::Box() const {
    // The cast gives null for a widget of another class too, so a wrong id acts like a missing
    // control.
    return qobject_cast<QComboBox*>(GetHandle());
}

void TComboBox::ClearList() {
    if (QComboBox* box = Box()) {
        const QSignalBlocker quiet(box);
        box->clear();
    }
}

int TComboBox::AddString(const char* text) {
    QComboBox* box = Box();
    if (!box)
        return CB_ERR;
    const std::string bytes = text ? text : "";
    const QSignalBlocker quiet(box);
    box->addItem(DisplayText(bytes),
                 QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return box->count() - 1;
}

int TComboBox::GetCount() const {
    const QComboBox* box = Box();
    return box ? box->count() : 0;
}

std::string TComboBox::GetString(int index) const {
    const QComboBox* box = Box();
    if (!box || index < 0 || index >= box->count())
        return std::string();
    return box->itemData(index).toByteArray().toStdString();
}

int TComboBox::GetSelIndex() const {
    const QComboBox* box = Box();
    return box && box->currentIndex() >= 0 ? box->currentIndex() : CB_ERR;
}

int TComboBox::SetSelIndex(int index) {
    QComboBox* box = Box();
    // With three items -1 to 2 pass and 3 is refused.
    if (!box || index < -1 || index >= box->count())
        return CB_ERR;
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index);
    return index;
}
