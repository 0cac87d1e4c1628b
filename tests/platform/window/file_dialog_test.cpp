// The open and save dialogs: the settings record as Qt's dialog takes it, where a dialog
// starts, and what comes back into the record's buffer.
#include "files.h"
#include "platform/text/display_text.h"
#include "platform/window/file_dialog.h"
#include "platform/window/file_dialog_view.h"
#include "qt_threads.h"
#include "recorded_file_dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

constexpr unsigned Flags =
    OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
// Descriptions and patterns alternate, each closed by a bar; a semicolon parts the patterns of one
// entry.
constexpr char ListFilter[] = "MIDI DATAﾌｧｲﾙ (*.mdd)|*.mdd|すべてのﾌｧｲﾙ (*.*)|*.*|";
constexpr char MidiFilter[] = "MIDIファイル (*.mid;*.rmi)|*.mid;*.rmi|";

TEST(FileDialog, FlagsAreTheValuesTheListDialogsCarry) {
    // The sum is 0x80000 for the Explorer style, 0x1000 for a file that must exist, 0x4 for no
    // read-only box and 0x2 for the question before overwriting.
    EXPECT_EQ(Flags, 0x81006u);
}

TEST(FileDialog, FiltersBecomeQtNameFiltersWithTheShellsPatterns) {
    // "*.*" has to become "*": to the Windows shell it means every file, but to Qt it would leave
    // out names without a dot. The pattern already written in the description is replaced, not
    // shown twice.
    EXPECT_EQ(NameFilters(ListFilter), (QStringList{QString::fromUtf8("MIDI DATAﾌｧｲﾙ (*.mdd)"),
                                                    QString::fromUtf8("すべてのﾌｧｲﾙ (*)")}));
    // Qt parts the patterns inside the brackets by spaces, so the semicolon must go.
    EXPECT_EQ(NameFilters(MidiFilter),
              QStringList{QString::fromUtf8("MIDIファイル (*.mid *.rmi)")});
    // A description that names no pattern gets one added, as Qt reads the patterns from the
    // brackets.
    EXPECT_EQ(NameFilters("Plain|*.txt|"), QStringList{QStringLiteral("Plain (*.txt)")});
    EXPECT_TRUE(NameFilters("").isEmpty());
}

TEST(FileDialog, TheQtDialogTakesTheRecordsSettings) {
    SKIP_WHERE_QT_RUNS_ITS_OWN_THREADS();
    TempDir dir;
    FileDialogRequest request;
    request.Kind = FileDialogKind::Open;
    request.Flags = Flags;
    request.Filter = MidiFilter;
    request.DefExt = "mid";
    request.StartFolder = dir.Path();
    auto open = MakeFileDialog(request);
    EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFile) << "must exist";
    EXPECT_EQ(open->defaultSuffix(), QStringLiteral("mid"));
    EXPECT_EQ(open->directory().absolutePath().toStdString(), dir.Path());
    EXPECT_EQ(open->nameFilters(), NameFilters(MidiFilter));
    // Without this flag QDir matches name filters in any case, so "*.mid" also shows SONG.MID.
    EXPECT_FALSE(open->filter() & QDir::CaseSensitive) << "patterns match in any letter case";

    request.Kind = FileDialogKind::Save;
    request.Filter = ListFilter;
    request.DefExt = "mdd";
    request.FileName = dir.File("rock.mdd");
    auto save = MakeFileDialog(request);
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(save->fileMode(), QFileDialog::AnyFile);
    EXPECT_FALSE(save->testOption(QFileDialog::DontConfirmOverwrite)) << "asks before replacing";
    EXPECT_EQ(save->defaultSuffix(), QStringLiteral("mdd"));
    // The same save request without OFN_OVERWRITEPROMPT must turn Qt's own question off, as Qt
    // asks by default.
    request.Flags = OFN_EXPLORER;
    EXPECT_TRUE(MakeFileDialog(request)->testOption(QFileDialog::DontConfirmOverwrite));
}

// Whatever the desktop's language (LANG=C.UTF-8 says "Folder" and an English date), the
// dialog's entries read in Japanese.
TEST(FileDialog, TheQtDialogShowsFoldersAndDatesInJapanese) {
    SKIP_WHERE_QT_RUNS_ITS_OWN_THREADS();
    TempDir dir;
    std::filesystem::create_directory(dir.File("曲"));
    WriteBytes(dir.File("a.mid"), std::string(2048, 'x'));
    FileDialogRequest request;
    request.Filter = MidiFilter;
    request.StartFolder = dir.Path();
    auto dialog = MakeFileDialog(request);
    // A desktop's native dialog has no Qt model or views to look into, so Qt's own widgets are
    // needed for what follows.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->show();
    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex root = model->index(PathToQt(dir.Path()));
    // QFileSystemModel reads the folder on another thread and reports through events, so the two
    // rows appear only while events are processed. The count of turns keeps a folder that never
    // fills from hanging the test.
    for (int i = 0; i < 500 && model->rowCount(root) < 2; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    ASSERT_EQ(model->rowCount(root), 2);
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    const QList<QAbstractItemView*> views = dialog->findChildren<QAbstractItemView*>();
    int checked = 0;
    for (QAbstractItemView* view : views) {
        // Views on another model, or without the program's delegate, have nothing to check here.
        // The counter makes sure that at least one view was checked, or the loop could pass by
        // skipping them all.
        auto* delegate = dynamic_cast<FileDialogDelegate*>(view->itemDelegate());
        if (view->model() != model || delegate == nullptr)
            continue;
        ++checked;
        for (int row = 0; row < 2; ++row) {
            // The model's columns are 0 name, 1 size, 2 type and 3 date. The order of the two rows
            // is not assumed: the file info tells which one is the folder.
            const QModelIndex name = model->index(row, 0, root);
            const QFileInfo info = model->fileInfo(name);
            SCOPED_TRACE(info.fileName().toStdString());
            EXPECT_EQ(delegate->TextOf(name), info.fileName());
            EXPECT_EQ(delegate->TextOf(model->index(row, 3, root)),
                      japanese.toString(info.lastModified(), QLocale::ShortFormat));
            if (info.isDir()) {
                EXPECT_EQ(delegate->TextOf(model->index(row, 2, root)),
                          QString::fromUtf8("フォルダー"));
            } else {
                // 2048 is the size a.mid was written with above; the two must change together.
                EXPECT_EQ(delegate->TextOf(model->index(row, 1, root)),
                          japanese.formattedDataSize(2048));
            }
        }
    }
    EXPECT_GT(checked, 0) << "no view of the dialog has the delegate";
    const QFontMetrics metrics(dialog->font());
    for (QTreeView* tree : dialog->findChildren<QTreeView*>()) {
        // Section 2 is the type column, and its width is held against the text as measured in the
        // dialog's own font.
        EXPECT_GE(tree->header()->sectionSize(2),
                  metrics.horizontalAdvance(QString::fromUtf8("MIDI オーディオ")))
            << "the type column shows a Japanese type whole";
    }
    dialog->close();
}

TEST(FileDialog, ItsLocaleIsJapaneseOnlyWhileItRuns) {
    const QLocale before;
    {
        // The object needs a name to live until the end of the block; an unnamed temporary would
        // put the locale back before the next line.
        const JapaneseLocale japanese;
        EXPECT_EQ(QLocale().language(), QLocale::Japanese);
    }
    EXPECT_EQ(QLocale(), before);
}

TEST(FileDialog, TheRealDialogAnswersThePathChosen) {
    SKIP_WHERE_QT_RUNS_ITS_OWN_THREADS();
    TempDir dir;
    WriteBytes(dir.File("song.mid"), "");
    FileDialogRequest request;
    request.Flags = Flags;
    request.Filter = MidiFilter;
    request.DefExt = "mid";
    request.StartFolder = dir.Path();
    // ShowFileDialog does not return until the dialog ends, so the answer has to be queued first:
    // the dialog's own event loop runs it once the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromStdString(dir.File("song.mid")));
        // QFileDialog declares accept as protected. Called through QDialog it is public, and being
        // virtual it still runs QFileDialog's version.
        static_cast<QDialog*>(dialog)->accept(); // as the Open button does
    });
    EXPECT_EQ(ShowFileDialog(request), dir.File("song.mid"));
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(ShowFileDialog(request), std::nullopt) << "closed: Cancel";
}

TEST(FileDialog, StartsByTheNameThenTheGivenFolderThenTheLastThenTheMusicFolder) {
    TempDir dir;
    RecordedFileDialogs dialogs;
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    std::filesystem::create_directories(music.toStdString());
    // One answer for each of the four dialogs below, in their order: a path, then three cancels.
    // Only the first can therefore change the folder that is remembered.
    dialogs.Answers = {dir.File("picked.mid"), std::nullopt, std::nullopt, std::nullopt};

    TOpenSaveData add(Flags, MidiFilter, "mid");
    EXPECT_TRUE(GetOpenFileName(nullptr, add));
    EXPECT_STREQ(add.FileName, dir.File("picked.mid").c_str());
    TOpenSaveData again(Flags, MidiFilter, "mid");
    EXPECT_FALSE(GetOpenFileName(nullptr, again));
    // The folder remembered from the first dialog belongs to "mid", so this "mdd" dialog starts at
    // the music folder again.
    TOpenSaveData list(Flags, ListFilter, "mdd");
    EXPECT_FALSE(GetSaveFileName(nullptr, list));
    // A "mid" folder is remembered by now, so this shows that a folder given by the caller goes
    // before it.
    TOpenSaveData given(Flags, MidiFilter, "mid", "/usr");
    EXPECT_FALSE(GetOpenFileName(nullptr, given));

    ASSERT_EQ(dialogs.Shown.size(), 4u);
    EXPECT_EQ(dialogs.Shown[0].StartFolder, music.toStdString()) << "nothing before";
    EXPECT_EQ(dialogs.Shown[1].StartFolder, dir.Path()) << "where the last one was left";
    EXPECT_EQ(dialogs.Shown[2].StartFolder, music.toStdString()) << "kept by extension";
    EXPECT_EQ(dialogs.Shown[2].Kind, FileDialogKind::Save);
    EXPECT_EQ(dialogs.Shown[3].StartFolder, "/usr");
    EXPECT_STREQ(again.FileName, "") << "Cancel leaves the buffer";
}

TEST(FileDialog, APathTooLongForTheBufferCountsAsCancel) {
    RecordedFileDialogs dialogs;
    // The slash and 259 letters make 260 characters, or 261 bytes with the closing zero.
    dialogs.Answers = {"/" + std::string(259, 'x')};
    TOpenSaveData data(Flags, MidiFilter, "mid");
    // The old name does two jobs: it gives the dialog its start folder, and it shows that an
    // answer that does not fit leaves the buffer untouched.
    std::strcpy(data.FileName, "/old/name.mid");
    EXPECT_FALSE(GetOpenFileName(nullptr, data));
    EXPECT_STREQ(data.FileName, "/old/name.mid");
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].StartFolder, "/old") << "a name with a folder starts there";
    EXPECT_EQ(dialogs.Shown[0].FileName, "/old/name.mid");
}

} // namespace
