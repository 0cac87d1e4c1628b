/*
 * Keeps byte strings in a Qt list widget that the parent dialog built. BytesRole holds the raw
 * bytes and reads come from there, so text that cannot be shown faithfully still comes back
 * unchanged. The simpler calls rest on fuller ones: AddString on InsertString, the buffer form of
 * GetString on GetStringLen, and the selection count and copy on the vector of selected indexes.
 */
#include "platform/window/t_list_box.h"

#include "platform/text/display_text.h"

#include <QByteArray>
#include <QListWidget>
#include <QSignalBlocker>
#include <algorithm>
#include <cstring>

namespace {

constexpr int BytesRole = Qt::UserRole;

// The item has no owner until insertItem gives it to the list, so callers check the list and index
// first.
QListWidgetItem* MakeItem(const char* text) {
    const std::string bytes = text ? text : "";
    auto* item = new QListWidgetItem(DisplayText(bytes));
    item->setData(BytesRole, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return item;
}

} // namespace

QListWidget* TListBox::List() const {
    return qobject_cast<QListWidget*>(GetHandle());
}

void TListBox::ClearList() {
    if (QListWidget* list = List()) {
        const QSignalBlocker quiet(list);
        list->clear();
    }
}

int TListBox::AddString(const char* text) {
    return InsertString(text, -1);
}

int TListBox::InsertString(const char* text, int index) {
    QListWidget* list = List();
    // With three items, 3 appends and 4 is refused; any negative index appends as well.
    if (!list || index > list->count())
        return LB_ERR;
    if (index < 0)
        index = list->count();
    // This mutes the list widget's own signals, not those of its model, so the view still updates.
    const QSignalBlocker quiet(list);
    list->insertItem(index, MakeItem(text));
    return index;
}

int TListBox::DeleteString(int index) {
    QListWidget* list = List();
    if (!list || index < 0 || index >= list->count())
        return LB_ERR;
    const QSignalBlocker quiet(list);
    // takeItem only detaches the item and leaves its deletion to the caller.
    delete list->takeItem(index);
    return list->count();
}

int TListBox::GetCount() const {
    const QListWidget* list = List();
    return list ? list->count() : 0;
}

int TListBox::GetStringLen(int index) const {
    const QListWidget* list = List();
    if (!list || index < 0 || index >= list->count())
        return LB_ERR;
    return static_cast<int>(list->item(index)->data(BytesRole).toByteArray().size());
}

std::string TListBox::GetString(int index) const {
    const QListWidget* list = List();
    if (!list || index < 0 || index >= list->count())
        return std::string();
    return list->item(index)->data(BytesRole).toByteArray().toStdString();
}

int TListBox::GetString(char* buffer, int index, int size) const {
    if (size > 0)
        buffer[0] = '\0';
    const int length = GetStringLen(index);
    // A 5-byte item needs a size of 6. With 5 the answer is LB_ERR and the buffer holds an empty
    // text.
    if (length == LB_ERR || length + 1 > size)
        return LB_ERR;
    const std::string text = GetString(index);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return length;
}

std::vector<int> TListBox::GetSelIndexes() const {
    std::vector<int> indexes;
    if (const QListWidget* list = List()) {
        // Walking the rows in order is what makes the indexes ascending.
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->isSelected())
                indexes.push_back(i);
        }
    }
    return indexes;
}

int TListBox::GetSelCount() const {
    return static_cast<int>(GetSelIndexes().size());
}

int TListBox::GetSelIndexes(int* indexes, int max) const {
    const std::vector<int> selected = GetSelIndexes();
    // With five items selected and max 3, the first three are copied and the answer is 3.
    const int count = std::min(max, static_cast<int>(selected.size()));
    std::copy_n(selected.begin(), count, indexes);
    return count;
}

int TListBox::SetSel(bool select, int index) {
    QListWidget* list = List();
    if (!list || index < -1 || index >= list->count())
        return LB_ERR;
    const QSignalBlocker quiet(list);
    if (index == -1) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(select);
    } else {
        list->item(index)->setSelected(select);
    }
    return 0;
}
