// The keys of the player's window that move the song and change its tempo: Left and Right five
// seconds back and on from where it is, Home to its start, Up and Down ten per cent faster and
// slower, from half to twice its tempo; with no song open they do nothing.
#include "player/player_view.h"
#include "player_fixture.h"

#include <QKeySequence>
#include <QShortcut>

namespace {

class SeekKeysTest : public PlayerTest {
protected:
    // The key pressed in the player's window: its shortcut there is taken as Qt takes it from
    // the window system (which the offscreen tests have no way to feed), in the whole window
    // whichever of its buttons has the focus.
    void Key(Qt::Key key) {
        QWidget* window = Player().GetHandle();
        int found = 0;
        for (QShortcut* shortcut : window->findChildren<QShortcut*>()) {
            if (shortcut->key() != QKeySequence(key) || !shortcut->isEnabled())
                continue;
            ++found;
            EXPECT_EQ(shortcut->context(), Qt::WindowShortcut);
            emit shortcut->activated();
        }
        EXPECT_EQ(found, 1) << "one shortcut for key " << key;
        QCoreApplication::processEvents();
    }

    // The calls since the last look, but those that only ask.
    std::vector<std::string> Moves() {
        std::vector<std::string> moves;
        for (const std::string& call : Service.Take()) {
            if (call.rfind("seek ", 0) == 0 || call.rfind("rate ", 0) == 0)
                moves.push_back(call);
        }
        return moves;
    }
};

TEST_F(SeekKeysTest, ArrowsAndHomeMoveTheSongPlayingOrPaused) {
    MakeList(2);
    Start();
    Service.Times = {60'000'000, 30'000'000};
    Key(Qt::Key_Right);
    EXPECT_TRUE(Moves().empty()) << "no song open";
    Press(TSonavertDlgClient::IdPlay);
    const std::string id = std::to_string(Player().Midi->DeviceId);
    Service.Take();
    struct Case {
        Qt::Key Key;
        std::int64_t At; // where the song is when the key is pressed
        std::string Move;
    };
    const Case cases[] = {
        {Qt::Key_Right, 30'000'000, "seek " + id + " 35000000"},
        {Qt::Key_Left, 30'000'000, "seek " + id + " 25000000"},
        {Qt::Key_Left, 3'000'000, "seek " + id + " 0"},          // not before the start
        {Qt::Key_Right, 58'000'000, "seek " + id + " 63000000"}, // past the end: its end
        {Qt::Key_Home, 41'000'000, "seek " + id + " 0"},
    };
    for (const bool paused : {false, true}) {
        if (paused)
            Press(TSonavertDlgClient::IdPause);
        Service.Take();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Move + (paused ? " paused" : " playing"));
            Service.Times.Position = c.At;
            Key(c.Key);
            EXPECT_EQ(Moves(), std::vector<std::string>{c.Move});
        }
        EXPECT_EQ(Player().Midi->IsPaused, paused) << "a move neither pauses nor plays";
    }
}

TEST_F(SeekKeysTest, UpAndDownStepTheTempoWithinHalfAndTwice) {
    MakeList(2);
    Start();
    Key(Qt::Key_Up);
    EXPECT_TRUE(Moves().empty()) << "no song open";
    Press(TSonavertDlgClient::IdPlay);
    const std::string id = std::to_string(Player().Midi->DeviceId);
    Service.Take();
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    EXPECT_EQ(Moves(), (std::vector<std::string>{"rate " + id + " 1.1", "rate " + id + " 1.2"}));
    for (int i = 0; i < 12; ++i)
        Key(Qt::Key_Up);
    EXPECT_EQ(Service.Rate(Player().Midi->DeviceId), 2.0) << "no faster than twice";
    for (int i = 0; i < 30; ++i)
        Key(Qt::Key_Down);
    EXPECT_EQ(Service.Rate(Player().Midi->DeviceId), 0.5) << "no slower than half";
    Service.Take();
    for (int i = 0; i < 5; ++i)
        Key(Qt::Key_Up);
    // On the steps' grid, however many were taken.
    EXPECT_EQ(Moves().back(), "rate " + id + " 1");
    EXPECT_EQ(Player().View().Rate(), 1.0);
}

} // namespace
