// How Qt's own file dialog shows a folder's entries: in Japanese, like every other text of the
// program, whatever the desktop's language. Qt words the type and date columns by the
// system's locale and leaves "Folder" untranslated; under LANG=C.UTF-8 that reads "Folder" and
// an English date too wide for its column. This delegate of the dialog's views words both
// columns (and the size) the Japanese way, and the dialog runs with a Japanese default locale,
// which the file types' descriptions follow.
#pragma once

#include <QLocale>
#include <QStyledItemDelegate>

class QFileDialog;

class FileDialogDelegate : public QStyledItemDelegate {
public:
    explicit FileDialogDelegate(QObject* parent);

    // The text shown for the entry at index, in the dialog's column of index.
    QString TextOf(const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// Gives the dialog's views the delegate.
void SpeakJapanese(QFileDialog& dialog);

// Makes the default locale Japanese while it lives, and restores the one before.
class JapaneseLocale {
public:
    JapaneseLocale();
    ~JapaneseLocale();
    JapaneseLocale(const JapaneseLocale&) = delete;
    JapaneseLocale& operator=(const JapaneseLocale&) = delete;

private:
    QLocale Before;
};
