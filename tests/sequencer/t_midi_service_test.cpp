// TMIDI on the real FluidSynth service: the notice reaches its window, errors reach the user.
#include "sequencer/t_midi.h"

#include "platform/mci/mci_notify_event.h"
#include "platform/mci/mci_service.h"
#include "platform/mci/sequencer_settings.h"
#include "platform/registry/registry_key.h"
#include "platform/window/message_box.h"
#include "res/mci_texts.h"

#include "files.h"
#include "fluid_service.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for the player's window and keeps the code and the device of each notice it is sent.
class NoticeWindow : public QWidget {
public:
    std::vector<std::pair<unsigned, MciDeviceId>> Notices;

protected:
    // Anything but the notice goes on to QWidget, which needs its own events to work. The type is
    // checked before the cast, as the cast itself checks nothing.
    bool event(QEvent* event) override {
        if (event->type() != MciNotifyEvent::Type())
            return QWidget::event(event);
        const auto* notice = static_cast<MciNotifyEvent*>(event);
        EXPECT_EQ(notice->Message(), MM_MCINOTIFY);
        Notices.emplace_back(notice->Code(), notice->DeviceId());
        return true;
    }
};

class TMidiServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The driver settings must be in the registry before a song is opened. ALSA's null device
        // throws the sound away, so the test needs no sound card.
        RegistryKey key;
        ASSERT_TRUE(key.Open(SequencerSettingsKeyPath));
        key.WriteText("AudioDriver", "alsa");
        key.WriteText("AudioDevice", "null");
        key.Close();
        // Answers at once in place of a real box, which would wait for a click that never comes.
        SetMessageBoxHandler([this](const MessageBoxRequest& request) {
            Boxes.push_back(request);
            return IDOK;
        });
    }
    // The handler holds a pointer to this fixture and must be gone before the fixture is.
    void TearDown() override { SetMessageBoxHandler({}); }

    std::vector<MessageBoxRequest> Boxes;
    TempDir Dir;
};

// One track: a tempo, two notes, the end.
const std::string Song("MThd\0\0\0\x06\0\0\0\x01\x01\xE0"
                       "MTrk\0\0\0\x14"
                       "\x00\xFF\x51\x03\x07\xA1\x20"
                       "\x00\x90\x3C\x40\x83\x60\x80\x3C\x00"
                       "\x00\xFF\x2F\x00",
                       42);

TEST_F(TMidiServiceTest, ASongPlaysAndItsNoticeReachesTheWindow) {
    const std::string path = Dir.File("song.mid");
    WriteBytes(path, Song);
    NoticeWindow window;
    TMIDI midi(&window, FluidService);
    ASSERT_TRUE(midi.PlayFile(path.c_str()));
    EXPECT_TRUE(midi.IsOpen);
    EXPECT_NE(midi.DeviceId, 0u);
    // The note ends after 83 60, which is 3 * 128 + 96 = 480 ticks. At 480 ticks a beat and 500000
    // microseconds a beat, the song lasts about half a second before its notice can come.
    WaitUntil([&] { return !window.Notices.empty(); });
    ASSERT_EQ(window.Notices.size(), 1u);
    EXPECT_EQ(window.Notices[0].first, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(window.Notices[0].second, midi.DeviceId);
    midi.Close();
    EXPECT_FALSE(midi.IsOpen);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(TMidiServiceTest, AFileThatCannotPlayIsShownWithTheServiceText) {
    struct Case {
        const char* Name;
        std::string Bytes;
        const char* Text;
    };
    // The cut song keeps 30 of its 42 bytes: the header is whole, but only 8 of the track's 20
    // bytes are left.
    const Case cases[] = {
        {"missing.mid", "", MciTexts::FileNotFound},
        {"text.mid", "hello\n", MciTexts::NotMidiFile},
        {"cut.mid", Song.substr(0, 30), MciTexts::NotMidiFile},
    };
    NoticeWindow window;
    TMIDI midi(&window, FluidService);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // One TMIDI serves all rows, so the box of the row before is cleared for the count of 1 to
        // hold.
        Boxes.clear();
        const std::string path = Dir.File(c.Name);
        // An empty text stands for a file that is not created at all.
        if (!c.Bytes.empty())
            WriteBytes(path, c.Bytes);
        EXPECT_FALSE(midi.PlayFile(path.c_str()));
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Owner, &window);
        EXPECT_EQ(Boxes[0].Text, c.Text);
        EXPECT_EQ(Boxes[0].Caption, path);
        EXPECT_EQ(Boxes[0].Style, MB_ICONWARNING);
        // It matters to the next row as well: a device left open would refuse the next PlayFile
        // without trying the file.
        EXPECT_FALSE(midi.IsOpen);
    }
}

} // namespace
