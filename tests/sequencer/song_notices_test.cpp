// The song warnings' box on the screen (offscreen Qt, no scripted boxes): never modal, one at a
// time, later warnings joining it while it is up, a fresh box once it is answered.
#include "res/texts.h"
#include "sequencer/song_notices.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Looks through every widget of the application, so a second box is found wherever it hangs. A box
// that is closed but not yet deleted is hidden and does not count.
std::vector<QMessageBox*> VisibleBoxes() {
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes.push_back(box);
    }
    return boxes;
}

TEST(SongNoticesOnScreen, JoinWhileUpAndStartAfreshOnceAnswered) {
    QWidget owner;
    owner.show();
    SongNotices notices(&owner);
    notices.Add("ファイルが見つかりません。", "/曲/一.mid", true);
    auto boxes = VisibleBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Checked besides the box's own modality: no other window may block the player either.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(boxes[0]->windowModality(), Qt::NonModal);
    EXPECT_EQ(boxes[0]->text(), QString::fromUtf8("ファイルが見つかりません。"));
    EXPECT_EQ(boxes[0]->windowTitle(), QString::fromUtf8("/曲/一.mid"));

    // From here to Show, added warnings wait. The count on screen therefore stays at 1 while two
    // more are taken in.
    notices.Hold();
    notices.Add("ファイルが見つかりません。", "/曲/二.mid", true);
    notices.Add("MIDI ファイルではないか、ファイルが壊れています。", "/曲/三.mid", true);
    EXPECT_EQ(notices.OnScreen(), 1u) << "held until shown";
    notices.Show();
    boxes = VisibleBoxes();
    ASSERT_EQ(boxes.size(), 1u) << "one box, joined";
    EXPECT_EQ(notices.OnScreen(), 3u);
    // The first song counts too: 1 + 2 = 3. With more than one song the text turns into the number
    // and a common sentence, and the paths move to the details.
    EXPECT_EQ(boxes[0]->text(), QString::fromUtf8("3") + QString::fromUtf8(Texts::SongsNotPlayed));
    for (const char* name : {"/曲/一.mid", "/曲/二.mid", "/曲/三.mid"})
        EXPECT_NE(boxes[0]->detailedText().indexOf(QString::fromUtf8(name)), -1) << name;

    boxes[0]->close(); // answered
    // No event loop runs in the test, so deletions put off until later are carried out here by
    // hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(VisibleBoxes().empty());
    EXPECT_EQ(notices.OnScreen(), 0u);
    // Passed with false, unlike the songs. Its text stays as it is when a song joins it below, and
    // the song's path and reason follow after an empty line instead of being counted.
    notices.Add("リセットファイルを使えません", Texts::AppName, false);
    boxes = VisibleBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->text(), QString::fromUtf8("リセットファイルを使えません"));
    notices.Add("ファイルが見つかりません。", "/曲/四.mid", true);
    boxes = VisibleBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->text(), QString::fromUtf8("リセットファイルを使えません\n\n/曲/四.mid\n"
                                                  "ファイルが見つかりません。"));
}

} // namespace
