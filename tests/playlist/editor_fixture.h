// The real play-list editor (offscreen) on the application's list, with scripted message boxes
// and file dialogs: a test runs the dialog modally, and a script works its real controls from
// inside the dialog's own loop.
#pragma once

#include "app/song_message_route.h"
#include "app/t_sonavert_app.h"
#include "drop_files.h"
#include "files.h"
#include "playlist/t_play_list_dialog.h"
#include "recorded_boxes.h"
#include "recorded_file_dialogs.h"
#include "songs/play_list_data.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Editor = TPlayListDialog;

// The bytes of a list file, field by field, each followed by 0x02.
inline std::string ListFileBytes(const std::string& title, const std::vector<std::string>& songs) {
    std::string bytes = "Sonavert(\x89\xBC\x8F\xCC) ver0.1 bata\x02"
                        "0987873\x02"
                        "0987873\x02";
    bytes += title + "\x02" + std::to_string(songs.size()) + "\x02";
    for (const std::string& song : songs)
        bytes += song + "\x02";
    return bytes;
}

class EditorTest : public testing::Test {
public:
    void SetUp() override {
        StartListName[0] = '\0';
        RouteSongMessages();
        App = std::make_unique<TSonavertApp>();
    }

    // Makes the application's list: title and songs, saved to a file when fileName is given.
    void MakeList(const std::string& title, const std::vector<std::string>& songs,
                  const std::string& fileName = "") {
        auto list = std::make_unique<PlayListData>();
        list->SetTitle(title.c_str());
        for (const std::string& song : songs)
            list->Add(song.c_str());
        if (!fileName.empty()) {
            std::strcpy(list->FileName, fileName.c_str());
            ASSERT_TRUE(list->Save());
        }
        App->CurrentList = std::move(list);
    }

    // Songs a.mid, b.mid, ... as paths (the files need not exist for the editor).
    std::vector<std::string> Paths(int count) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i)
            paths.push_back(Dir.File(std::string(1, static_cast<char>('a' + i)) + ".mid"));
        return paths;
    }

    // Runs the editor modally with script inside its loop. A dialog that the script leaves
    // open is ended afterwards, and StillOpen tells so.
    int Run(const std::function<void()>& script) {
        TPlayListDialog dialog(nullptr);
        Dialog = &dialog;
        StillOpen = false;
        QTimer::singleShot(0, [this, script] {
            script();
            if (Dialog->GetHandle() && Dialog->GetHandle()->isVisible()) {
                StillOpen = true;
                Dialog->EndDialog(ForcedEnd);
            }
        });
        const int result = dialog.Execute();
        Dialog = nullptr;
        return result;
    }

    template <class W> W* Control(int id) { return qobject_cast<W*>(Dialog->ControlWidget(id)); }
    QPushButton* Button(int id) { return Control<QPushButton>(id); }
    QLineEdit* TitleEdit() { return Control<QLineEdit>(Editor::IdTitle); }
    QListWidget* List() { return Control<QListWidget>(Editor::IdFileList); }
    bool Enabled(int id) { return Button(id)->isEnabled(); }
    void Press(int id) { Button(id)->click(); }

    // The user's keys in a widget.
    void Key(QWidget* widget, int key, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &release);
    }
    void Type(const QString& text) {
        TitleEdit()->setFocus();
        for (const QChar c : text)
            Key(TitleEdit(), 0, QString(c));
    }

    // The user's selection: a click on each item, which toggles it.
    void Click(int index) {
        QListWidget* list = List();
        list->scrollToItem(list->item(index));
        const QPoint at = list->visualItemRect(list->item(index)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &release);
    }

    std::vector<std::string> Shown() {
        std::vector<std::string> items;
        for (int i = 0; i < List()->count(); ++i)
            items.push_back(List()->item(i)->text().toStdString());
        return items;
    }
    std::vector<std::string> Songs() {
        std::vector<std::string> songs;
        for (std::uint32_t i = 0; i < App->CurrentList->Count; ++i)
            songs.push_back(App->CurrentList->GetPath(static_cast<int>(i)));
        return songs;
    }
    std::vector<int> Selected() {
        std::vector<int> selected;
        for (int i = 0; i < List()->count(); ++i) {
            if (List()->item(i)->isSelected())
                selected.push_back(i);
        }
        return selected;
    }
    std::string Caption() { return Dialog->GetHandle()->windowTitle().toStdString(); }

    void Drop(const std::vector<std::string>& paths) { EXPECT_TRUE(DropFiles(*Dialog, paths)); }

    // The prompt shown on closing with changes, counted among the boxes shown.
    int Prompts() {
        int count = 0;
        for (const MessageBoxRequest& box : Boxes.Shown)
            count += box.Text == "保存しますか？";
        return count;
    }

    static constexpr int ForcedEnd = 99;
    TempDir Dir;
    RecordedBoxes Boxes;
    RecordedFileDialogs FileDialogs;
    std::unique_ptr<TSonavertApp> App;
    TPlayListDialog* Dialog = nullptr;
    bool StillOpen = false;
};
