// SIGTERM ends the player whatever it is doing, as the program runs it (ProgramEntry, in this
// process, with real boxes on the offscreen screen): the editor with unsaved changes, the
// editor's own "save?" box, the settings sheet. The settings are written as at a normal close,
// the editor's edits go to a recovery copy, and the next start says where it is.
#include "app/m_reg.h"
#include "app/program_entry.h"
#include "app/recovery_copy.h"
#include "files.h"
#include "fluid_service.h"
#include "platform/window/session_end.h"
#include "player/t_sonavert_dlg_client.h"
#include "playlist/t_play_list_dialog.h"
#include "qt_threads.h"
#include "recorded_boxes.h"
#include "res/playlist_texts.h"
#include "smf_builder.h"
#include "songs/play_list_data.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Ids = TSonavertDlgClient;

class SessionEnd : public testing::Test {
protected:
    void SetUp() override {
        std::error_code error;
        std::filesystem::remove_all(RecoveryFolder(), error);
        Smf::Track track;
        track.NoteOn(0, 0, 60).NoteOff(240, 0, 60);
        Song = Dir.File("曲.mid");
        WriteBytes(Song, Smf::File({track}));
        PlayListData list;
        list.SetTitle("Rock");
        list.Add(Song.c_str());
        ListPath = Dir.File("rock.mdd");
        std::strcpy(list.FileName, ListPath.c_str());
        ASSERT_TRUE(list.Save());
        ListBytes = ReadBytes(ListPath);
        StoreText("List", "");
    }

    static void StoreText(const char* name, const char* value) {
        MReg reg(SettingsKeyPath);
        reg.WriteText(name, value);
    }
    static std::string StoredText(const char* name) {
        MReg reg(SettingsKeyPath);
        return reg.ReadText(name);
    }

    static TSonavertDlgClient* Player() {
        TSonavertApp* app = TSonavertApp::Current();
        if (!app || !app->IsRunning() || !app->GetMainWindow())
            return nullptr;
        auto* frame = dynamic_cast<TDecoratedFrame*>(app->GetMainWindow());
        return frame ? dynamic_cast<TSonavertDlgClient*>(frame->GetClientWindow()) : nullptr;
    }

    // Runs the program on the list; each step runs once the one before it has held, then the
    // program is sent SIGTERM. Answers the exit status.
    int RunThenTerm(std::vector<std::function<bool()>> steps) {
        std::size_t next = 0;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (next < steps.size()) {
                if (steps[next]())
                    ++next;
                return;
            }
            if (next == steps.size()) {
                ++next;
                ::raise(SIGTERM);
            }
        });
        driver.start(20);
        std::string arg0 = "sonavert";
        std::string arg1 = ListPath;
        char* argv[] = {arg0.data(), arg1.data(), nullptr};
        const int status = ProgramEntry(
            2, argv, [] { return std::make_unique<TSonavertDlgClient>(nullptr, FluidService); });
        EXPECT_EQ(next, steps.size() + 1) << "every step ran";
        SetSessionEnding(false);
        return status;
    }

    // The steps that open the editor and change the list's title in it.
    static std::vector<std::function<bool()>> EditTitle() {
        return {
            [] {
                if (!Player())
                    return false;
                // The editor runs its own loop: pressed from a timer of its own.
                QTimer::singleShot(0, [] {
                    static_cast<QPushButton*>(Player()->ControlWidget(Ids::IdPlayList))->click();
                });
                return true;
            },
            [] {
                QWidget* editor = QApplication::activeModalWidget();
                if (!editor || !editor->findChild<QLineEdit*>())
                    return false;
                editor->findChild<QLineEdit*>()->setText(QString::fromUtf8("ロック（編集中）"));
                return true;
            },
        };
    }

    // The recovery copy the last run noted, checked to hold the edits, and the list's own file
    // checked untouched.
    void ExpectRecoveryCopy() {
        EXPECT_EQ(ReadBytes(ListPath), ListBytes) << "the list's own file is not written";
        EXPECT_EQ(StoredText("List"), ListPath) << "the settings written as at a close";
        // The next start says where the copy is, once.
        RecordedBoxes boxes;
        std::string copy;
        {
            TSonavertApp next(nullptr);
            ASSERT_EQ(boxes.Shown.size(), 1u);
            const std::string& text = boxes.Shown[0].Text;
            ASSERT_EQ(text.rfind(PlayListTexts::RecoveryCopyKept, 0), 0u) << text;
            copy = text.substr(std::strlen(PlayListTexts::RecoveryCopyKept));
        }
        EXPECT_EQ(copy.rfind(RecoveryFolder() + "/rock (unsaved ", 0), 0u) << copy;
        PlayListData kept(copy.c_str());
        EXPECT_STREQ(kept.GetTitle(), "ロック（編集中）");
        ASSERT_EQ(kept.Count, 1u);
        EXPECT_EQ(std::string(kept.GetPath(0)), Song);
        TSonavertApp again(nullptr);
        EXPECT_EQ(boxes.Shown.size(), 1u) << "told once";
    }

    TempDir Dir;
    std::string Song;
    std::string ListPath;
    std::string ListBytes;
};

TEST_F(SessionEnd, WithTheEditorChangedTheEditsGoToARecoveryCopy) {
    EXPECT_EQ(RunThenTerm(EditTitle()), 0);
    ExpectRecoveryCopy();
}

TEST_F(SessionEnd, WithTheEditorsSaveQuestionUpTheEditsGoToARecoveryCopy) {
    auto steps = EditTitle();
    steps.push_back([] {
        QWidget* editor = QApplication::activeModalWidget();
        if (!editor)
            return false;
        QTimer::singleShot(0, [editor] {
            for (QPushButton* button : editor->findChildren<QPushButton*>()) {
                if (button->text().startsWith(QString::fromUtf8("閉じる")))
                    button->click();
            }
        });
        return true;
    });
    steps.push_back([] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box && box->text() == QString::fromUtf8(PlayListTexts::SavePrompt);
    });
    EXPECT_EQ(RunThenTerm(steps), 0);
    ExpectRecoveryCopy();
}

TEST_F(SessionEnd, WithTheSettingsSheetOpenTheSettingsAreWritten) {
    SKIP_WHERE_QT_POOLS_ITS_WORK();
    const std::vector<std::function<bool()>> steps = {
        [] {
            if (!Player())
                return false;
            QTimer::singleShot(0, [] {
                static_cast<QPushButton*>(Player()->ControlWidget(Ids::IdSetting))->click();
            });
            return true;
        },
        [] { return QApplication::activeModalWidget() != nullptr; },
    };
    EXPECT_EQ(RunThenTerm(steps), 0);
    EXPECT_EQ(StoredText("List"), ListPath);
    EXPECT_TRUE(TakeRecoveryNotice().empty()) << "nothing was edited";
}

} // namespace
