// The player's PlayList button: it opens the editor modally, stopping playback unless NoStop
// is on, and takes up whatever list the application holds once the editor closes.
#include "player_fixture.h"
#include "playlist/t_play_list_dialog.h"
#include "recorded_file_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QTimer>
#include <functional>

namespace {

using Ids = TSonavertDlgClient;

// The editor runs a nested event loop, so a test cannot act on it after the press that opens it.
// InEditor therefore hands its script to that loop, and control comes back to the test once the
// editor is closed.
class PlayerEditor : public PlayerTest {
protected:
    // Presses PlayList and runs script inside the editor, then closes it with its close box.
    void InEditor(const std::function<void(QDialog&)>& script) {
        bool ran = false;
        // A zero timer fires when an event loop next turns, which here is the editor's own. It has
        // to be queued before Press, because Press does not return until the dialog has closed.
        // Capturing by reference is sound for the same reason: the locals outlive the nested loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this lambda, not the test, so ran stays false and the
            // check after Press reports it too.
            ASSERT_NE(dialog, nullptr);
            ran = true;
            script(*dialog);
            if (dialog->isVisible())
                dialog->close();
        });
        Press(Ids::IdPlayList);
        EXPECT_TRUE(ran);
    }

    // Controls carry their numeric id, written in decimal, as their object name.
    static QPushButton* EditorButton(QDialog& dialog, int id) {
        return dialog.findChild<QPushButton*>(QString::number(id));
    }
    static void Select(QDialog& dialog, int index) {
        dialog.findChild<QListWidget*>(QStringLiteral("101"))->item(index)->setSelected(true);
    }

    RecordedFileDialogs FileDialogs;
};

TEST_F(PlayerEditor, StopsPlaybackOpensTheEditorOnTheListAndStartsAnew) {
    MakeList(3);
    Start();
    Press(Ids::IdPlay);
    Notify();
    // Started() at the end must list only the song begun after this point, not the one played
    // before the editor opened.
    Service.Take();
    std::string caption;
    InEditor([&](QDialog& dialog) {
        EXPECT_FALSE(Player().Midi->IsOpen) << "stopped before the editor opened";
        caption = dialog.windowTitle().toStdString();
    });
    EXPECT_EQ(caption, "演奏リスト " + ListPath);
    EXPECT_TRUE(Enabled(Ids::IdPlay));
    EXPECT_FALSE(Enabled(Ids::IdStop));
    EXPECT_EQ(Player().History->Count, 0) << "the history starts anew";
    EXPECT_EQ(Frame().GetCaption(), "Rock [Sonavert]");
    Press(Ids::IdPlay);
    EXPECT_EQ(Started(), std::vector<int>{0}) << "Play begins at the first song";
}

TEST_F(PlayerEditor, WithNoStopTheSongPlaysOnAndTheNextComesFromTheListAsItStands) {
    StoreNumber("NoStop", 1);
    MakeList(4);
    Start();
    Press(Ids::IdPlay);
    Service.Take();
    std::vector<int> startedInside;
    InEditor([&](QDialog& dialog) {
        EXPECT_TRUE(Player().Midi->IsOpen) << "the song plays on";
        Select(dialog, 1);
        // Songs 0, 1, 2, 3 become 0, 2, 3, so index 1, the one after the song now playing, holds
        // song 2.
        EditorButton(dialog, TPlayListDialog::IdDelete)->click(); // song 1 goes
        Notify(); // song 0 ends while the editor is open
        startedInside = Started();
    });
    EXPECT_EQ(startedInside, std::vector<int>{2}) << "index 1 of the list as it now stands";
    EXPECT_TRUE(Player().Midi->IsOpen);
    EXPECT_FALSE(Enabled(Ids::IdPlay)) << "a song is under way";
    EXPECT_EQ(Player().History->Count, 0);
}

TEST_F(PlayerEditor, ANewListWithoutAFileRefusesToPlayAndTheCaptionFollowsIt) {
    MakeList(2);
    Start();
    Boxes.Answers = {IDNO};
    InEditor([&](QDialog& dialog) {
        EditorButton(dialog, TPlayListDialog::IdNew)->click(); // nothing changed: no prompt
    });
    EXPECT_EQ(App->CurrentList->Count, 0u);
    EXPECT_EQ(Frame().GetCaption(), " [Sonavert]");
    Press(Ids::IdPlay);
    // Exactly one box in all: the refusal from Play. A prompt from New would have made it two.
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text, "演奏リストファイルを設定してください");
}

TEST_F(PlayerEditor, RandomModeDrawsTheNextSongOverTheNewList) {
    StoreNumber("Mode", 1);
    MakeList(3);
    Start();
    // Index 7 lies outside a list of three, so the range checks below pass only if closing the
    // editor sets a new index.
    Player().NextIndex = 7;
    InEditor([](QDialog&) {});
    EXPECT_GE(Player().NextIndex, 0);
    EXPECT_LT(Player().NextIndex, 3);
}

} // namespace
