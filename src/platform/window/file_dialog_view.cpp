/*
 * Rewords the entry columns of Qt's file dialog in Japanese while leaving the model's data alone.
 * SpeakJapanese puts the delegate on the dialog; whenever a cell's style is prepared,
 * initStyleOption swaps the text for what TextOf gives. JapaneseLocale works apart from this,
 * changing the process-wide default locale for its lifetime.
 */
#include "platform/window/file_dialog_view.h"

#include "res/texts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeView>

namespace {

QLocale Japanese() {
    return QLocale(QLocale::Japanese, QLocale::Japan);
}

// The columns of Qt's file dialog, as its file system model numbers them.
enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn };

} // namespace

FileDialogDelegate::FileDialogDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QString FileDialogDelegate::TextOf(const QModelIndex& index) const {
    const QString shown = index.data(Qt::DisplayRole).toString();
    const QString path = index.data(QFileSystemModel::FilePathRole).toString();
    if (path.isEmpty())
        return shown;
    const QFileInfo info(path);
    switch (index.column()) {
    case SizeColumn:
        return info.isDir() ? shown : Japanese().formattedDataSize(info.size());
    case TypeColumn:
        return info.isDir() ? QString::fromUtf8(DialogTexts::Folder) : shown;
    case DateColumn:
        return Japanese().toString(info.lastModified(), QLocale::ShortFormat);
    default:
        return shown;
    }
}

void FileDialogDelegate::initStyleOption(QStyleOptionViewItem* option,
                                         const QModelIndex& index) const {
    // The base call fills the option, text included, so the replacement has to follow it. The name
    // column keeps the base's text.
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() != NameColumn)
        option->text = TextOf(index);
}

void SpeakJapanese(QFileDialog& dialog) {
    dialog.setItemDelegate(new FileDialogDelegate(&dialog));
    // Qt sizes the type column for an English word; the Japanese ones are wider.
    const QFontMetrics metrics(dialog.font());
    for (QTreeView* view : dialog.findChildren<QTreeView*>()) {
        QHeaderView* header = view->header();
        const int wanted = metrics.horizontalAdvance(QString::fromUtf8(DialogTexts::TypeSample)) +
                           2 * metrics.averageCharWidth();
        // Views with too few columns are passed over, and a column is only ever widened: with 90
        // wanted, 70 becomes 90 and 120 stays.
        if (header->count() > TypeColumn && header->sectionSize(TypeColumn) < wanted)
            header->resizeSection(TypeColumn, wanted);
    }
}

// Before is built ahead of this body, and a default-constructed QLocale copies the current
// default, so it holds the old one.
JapaneseLocale::JapaneseLocale() {
    QLocale::setDefault(Japanese());
}

JapaneseLocale::~JapaneseLocale() {
    QLocale::setDefault(Before);
}
