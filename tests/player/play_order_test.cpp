// Which song plays next: list order, random order, the history behind Prev, and what stops.
#include "player_fixture.h"
#include "res/texts.h"

#include <set>

namespace {

using Ids = TSonavertDlgClient;

TEST_F(PlayerTest, NormalOrderPlaysTheListOnceAndStops) {
    MakeList(3);
    Start();
    Press(Ids::IdPlay);
    // Started() hands over the starts since it was last asked and forgets them, so each
    // expectation names only the new ones. Songs count from 0.
    EXPECT_EQ(Started(), (std::vector<int>{0}));
    EXPECT_FALSE(Enabled(Ids::IdPlay));
    EXPECT_TRUE(Enabled(Ids::IdStop) && Enabled(Ids::IdPause) && Enabled(Ids::IdPrev));
    // Without a code, Notify() stands for the device's notice that the song played to its end;
    // each one moves the player on by one song.
    Notify();
    Notify();
    EXPECT_EQ(Started(), (std::vector<int>{1, 2}));
    Notify(); // the last song ends
    EXPECT_TRUE(Started().empty());
    EXPECT_FALSE(Player().Midi->IsOpen);
    EXPECT_TRUE(Enabled(Ids::IdPlay));
    EXPECT_FALSE(Enabled(Ids::IdStop) || Enabled(Ids::IdPause));
    EXPECT_EQ(DisplayText(), Texts::VersionText);
    Press(Ids::IdPlay); // and Play starts over at the first song
    EXPECT_EQ(Started(), (std::vector<int>{0}));
}

TEST_F(PlayerTest, NextOnTheLastSongStops) {
    MakeList(2);
    Start();
    Press(Ids::IdPlay);
    Press(Ids::IdNext);
    EXPECT_EQ(Started(), (std::vector<int>{0, 1}));
    // Song 1 is the last of two, so Next ends the list as the song's own end would: no wrap to
    // song 0.
    Press(Ids::IdNext);
    EXPECT_TRUE(Started().empty());
    EXPECT_TRUE(Enabled(Ids::IdPlay));
    EXPECT_EQ(DisplayText(), Texts::VersionText);
}

TEST_F(PlayerTest, NextAndPrevWhileStoppedStartLikePlay) {
    MakeList(3);
    Start();
    Press(Ids::IdNext);
    EXPECT_EQ(Started(), (std::vector<int>{0}));
    Press(Ids::IdStop);
    // Stop leaves song 0 in the history; clearing it gives Prev nothing to go back to, so it has
    // to start the list as Play does.
    Player().History->Clear();
    Player().CmPrev(); // disabled on the screen with an empty history, but the same command
    EXPECT_EQ(Started(), (std::vector<int>{0}));
}

// Name becomes the end of the test's name, where googletest takes only letters, digits and
// underscores.
struct RandomCase {
    const char* Name;
    int Songs;
};

class RandomOrder : public PlayerTest, public testing::WithParamInterface<RandomCase> {};

TEST_P(RandomOrder, NeverRepeatsTheSongJustStarted) {
    MakeList(GetParam().Songs);
    // Stored before Start, so that the player comes up in random order; the assertion after it
    // makes sure the rest does not run in list order.
    StoreNumber("Mode", 1);
    Start();
    ASSERT_TRUE(Player().RandomMode);
    Press(Ids::IdPlay);
    // One start from Play and 60 from the notices make the 61 expected below.
    for (int i = 0; i < 60; ++i)
        Notify();
    const std::vector<int> started = Started();
    ASSERT_EQ(started.size(), 61u) << "random order never stops at an end";
    std::set<int> seen;
    for (std::size_t i = 0; i < started.size(); ++i) {
        seen.insert(started[i]);
        // The first start has none before it, and a list of one song can only repeat itself.
        if (i > 0 && GetParam().Songs > 1) {
            EXPECT_NE(started[i], started[i - 1]) << "at start " << i;
        }
    }
    // Every song has to turn up. With seven songs and even picks, 61 starts miss one about once in
    // ten thousand runs.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(GetParam().Songs));
    // The first start after Stop does not repeat the song last started either.
    if (GetParam().Songs > 1) {
        // One round could pass by luck: with two songs, a pick that ignored the last one would
        // repeat it half the time. LastIndex is read before Stop and Play can change it.
        for (int round = 0; round < 20; ++round) {
            const int last = Player().LastIndex;
            Press(Ids::IdStop);
            Press(Ids::IdPlay);
            const std::vector<int> again = Started();
            ASSERT_EQ(again.size(), 1u);
            EXPECT_NE(again[0], last);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RandomOrder,
                         testing::Values(RandomCase{"OneSong", 1}, RandomCase{"TwoSongs", 2},
                                         RandomCase{"SevenSongs", 7}),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST_F(PlayerTest, RandomWithTwoSongsAlternates) {
    MakeList(2);
    StoreNumber("Mode", 1);
    Start();
    Press(Ids::IdPlay);
    for (int i = 0; i < 9; ++i)
        Notify();
    const std::vector<int> started = Started();
    // The first song may be either, so each start is checked against the one before: after 0 comes
    // 1 - 0 = 1, after 1 comes 1 - 1 = 0.
    for (std::size_t i = 1; i < started.size(); ++i)
        EXPECT_EQ(started[i], 1 - started[i - 1]);
}

TEST_F(PlayerTest, AnEmptyListStopsAtOnceInEitherMode) {
    for (bool random : {false, true}) {
        SCOPED_TRACE(random ? "random" : "normal");
        MakeList(0);
        StoreNumber("Mode", random ? 1 : 0);
        Start();
        Press(Ids::IdPlay);
        EXPECT_TRUE(Started().empty());
        EXPECT_TRUE(Enabled(Ids::IdPlay));
        // -1 means that no song is chosen; 0 would point at a song the empty list does not have.
        EXPECT_EQ(Player().NextIndex, -1);
        // Run by hand to give the second mode a new player. The order leaves the fixture set up
        // after the last round, ready for googletest's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(PlayerTest, SwitchingToRandomKeepsTheNextSongAlreadyChosen) {
    MakeList(6);
    Start();
    Press(Ids::IdPlay);
    // Play has started song 0 and already chosen song 1. The switch leaves that choice alone, so
    // the first notice still plays 1 and only the second one brings a random pick, which may not
    // be 1 again.
    Press(Ids::IdPlayMode);
    EXPECT_EQ(Player().ModeButton.GetCaption(), "Random");
    Notify();
    EXPECT_EQ(Started(), (std::vector<int>{0, 1}));
    Notify();
    const std::vector<int> next = Started();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_NE(next[0], 1);
}

TEST_F(PlayerTest, PrevWalksBackThroughTheHistory) {
    MakeList(3);
    Start();
    Press(Ids::IdPlay);
    Press(Ids::IdPrev); // during the first song: that song again
    EXPECT_EQ(Started(), (std::vector<int>{0, 0}));
    Press(Ids::IdStop);
    // Empties what the first half left, so that the history below holds just 0, 1, 2.
    Player().History->Clear();
    Press(Ids::IdPlay);
    Notify();
    Notify();
    EXPECT_EQ(Started(), (std::vector<int>{0, 1, 2}));
    // Each Prev drops the current song and plays the one under it: from 0, 1, 2 it plays 1, then
    // 0, and at the bottom 0 again.
    Press(Ids::IdPrev);
    Press(Ids::IdPrev);
    Press(Ids::IdPrev);
    EXPECT_EQ(Started(), (std::vector<int>{1, 0, 0}));
}

TEST_F(PlayerTest, StopThenPrevPlaysTheSongBeforeTheStoppedOne) {
    MakeList(3);
    Start();
    Press(Ids::IdPlay);
    Press(Ids::IdStop);
    EXPECT_FALSE(Enabled(Ids::IdPrev)) << "one entry: nothing to go back to while stopped";
    Player().CmPrev(); // the command itself still works, as after the editor
    EXPECT_EQ(Started(), (std::vector<int>{0, 0})) << "the only song: itself again";
    Notify();
    Press(Ids::IdStop);
    EXPECT_TRUE(Enabled(Ids::IdPrev)) << "two entries in the history";
    // The history holds 0 and 1, with 1 the stopped song. Prev steps over it to 0, just as it
    // would have while 1 was playing.
    Press(Ids::IdPrev);
    EXPECT_EQ(Started(), (std::vector<int>{1, 0}));
}

TEST_F(PlayerTest, PrevAfterMoreThanAHundredStartsWalksBack99Songs) {
    MakeList(130);
    Start();
    Press(Ids::IdPlay);
    // Play and 119 notices start songs 0 to 119; the list of 130 is long enough not to end on the
    // way.
    for (int i = 0; i < 119; ++i)
        Notify();
    EXPECT_EQ(Started().size(), 120u);
    // Only the newest hundred starts are kept, songs 20 to 119. The first Prev leaves 119 for 118,
    // and the 99th reaches 118 - 98 = 20.
    EXPECT_EQ(Player().History->Count, 100);
    std::vector<int> back;
    for (int i = 0; i < 99; ++i) {
        Press(Ids::IdPrev);
        const std::vector<int> started = Started();
        ASSERT_EQ(started.size(), 1u);
        back.push_back(started[0]);
    }
    EXPECT_EQ(back.front(), 118);
    EXPECT_EQ(back.back(), 20); // the oldest of the hundred kept
    Press(Ids::IdPrev);
    EXPECT_EQ(Started(), (std::vector<int>{20})) << "at the bottom Prev plays it again";
}

TEST_F(PlayerTest, PauseThenNextPlaysTheNextSongUnpaused) {
    MakeList(3);
    Start();
    Press(Ids::IdPlay);
    Press(Ids::IdPause);
    EXPECT_TRUE(Player().Midi->IsPaused);
    // Throws away the calls made so far, so that the next Take() holds only what Next causes.
    Service.Take();
    Press(Ids::IdNext);
    const std::vector<std::string> calls = Service.Take();
    ASSERT_GE(calls.size(), 3u);
    // The test service numbers its devices: 7 for the first song, 8 for the second. The paused
    // device must be closed before the next song is opened.
    EXPECT_EQ(calls[0], "close 7");
    EXPECT_EQ(calls[1], "open sequencer " + Songs[1]);
    EXPECT_FALSE(Player().Midi->IsPaused);
    Press(Ids::IdPause); // pauses, rather than resuming
    EXPECT_EQ(Service.Take(), (std::vector<std::string>{"pause 8"}));
}

TEST_F(PlayerTest, OnlyASuccessfulNoticeAboutAnOpenSongAdvances) {
    MakeList(3);
    Start();
    Press(Ids::IdPlay);
    // Drops the start of song 0, so that anything found below was caused by a notice.
    Started();
    for (unsigned code : {MCI_NOTIFY_ABORTED, MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_FAILURE})
        Notify(code);
    EXPECT_TRUE(Started().empty());
    Press(Ids::IdPause); // a paused song's aborted notice does not move on either
    Notify(MCI_NOTIFY_ABORTED);
    EXPECT_TRUE(Started().empty());
    Press(Ids::IdStop);
    Notify(); // stale: the device is closed
    EXPECT_TRUE(Started().empty());
    EXPECT_TRUE(Enabled(Ids::IdPlay));
}

TEST_F(PlayerTest, AListWithoutAFileAsksForOne) {
    MakeList(0, false);
    Start();
    // Songs added but never saved: the list has no file.
    App->CurrentList->Add(Song("a.mid", "a").c_str());
    ASSERT_EQ(App->CurrentList->FileName[0], '\0');
    Press(Ids::IdPlay);
    EXPECT_TRUE(Started().empty());
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text, "演奏リストファイルを設定してください");
    EXPECT_EQ(Boxes.Shown[0].Caption, "Sonavert");
    EXPECT_EQ(Boxes.Shown[0].Style, MB_ICONINFORMATION);
    EXPECT_EQ(Boxes.Shown[0].Owner, Player().GetHandle());
    EXPECT_EQ(DisplayText(), Texts::VersionText);
    // An ordinary stop enables Play again; here it stays off along with the other two.
    EXPECT_FALSE(Enabled(Ids::IdPlay) || Enabled(Ids::IdStop) || Enabled(Ids::IdPause));
}

TEST_F(PlayerTest, ASongThatCannotStartIsPassedOverAndTheListGoesOn) {
    MakeList(3);
    Start();
    Press(Ids::IdPlay);
    // Queued after song 0 has opened, so the failure meets song 1. One notice then gives two
    // starts: 1, which is refused, and 2, which plays.
    Service.OpenResults.push_back(MCIERR_NOT_MIDI_FILE);
    Notify();
    EXPECT_EQ(Started(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(Player().Midi->IsOpen);
    EXPECT_EQ(std::string(Player().CurrentPath), Songs[2]);
    EXPECT_FALSE(Enabled(Ids::IdPlay));
    ASSERT_EQ(Boxes.Shown.size(), 1u) << "the device's own error, once";
    EXPECT_EQ(Boxes.Shown[0].Caption, Songs[1]);
    EXPECT_TRUE(Boxes.Shown[0].Modeless) << "the box does not hold the next song up";
    // The end of song 2 is the end of the list, and the failure before it does not change that:
    // the player stops, and Play begins again at 0.
    Notify();
    EXPECT_TRUE(Started().empty());
    EXPECT_FALSE(Player().Midi->IsOpen);
    Press(Ids::IdPlay);
    EXPECT_EQ(Started(), (std::vector<int>{0}));
}

TEST_F(PlayerTest, TheResetRunsBeforeEachSongOnlyWhenEnabled) {
    for (const char* file : {"", "/music/reset.mid"}) {
        SCOPED_TRACE(file);
        MakeList(2);
        // The mode is on in both rounds, so ResetFile alone decides: the reset is expected exactly
        // when the name is not empty.
        StoreNumber("ResetMode", 1);
        {
            MReg reg(SettingsKeyPath);
            reg.WriteText("ResetFile", file);
        }
        Start();
        Press(Ids::IdPlay);
        const std::vector<std::string> calls = Service.Take();
        const bool reset = std::find(calls.begin(), calls.end(), "midiOutReset 3") != calls.end();
        EXPECT_EQ(reset, file[0] != '\0');
        TearDown();
        SetUp();
    }
}

// Next or Prev pressed many times at once (a burst from the media controls) ends where the
// button pressed as often ends: the same song, playing or stopped, and the same history behind
// Prev; only the last press opens a song.
TEST_F(PlayerTest, RepeatedNextAndPrevEndWhereTheButtonsEnd) {
    MakeList(4);
    Start();
    struct Outcome {
        std::string Path;
        bool Open;
        std::vector<std::int32_t> History;
        bool operator==(const Outcome&) const = default;
    };
    const auto outcome = [this] {
        // The path counts only while a song is open. When stopped it is left blank, so two stopped
        // outcomes match whatever CurrentPath still holds.
        Outcome o{Player().Midi->IsOpen ? Player().CurrentPath : "", Player().Midi->IsOpen, {}};
        const Stack& history = *Player().History;
        // The stack's entries lie in Items[1] to Items[Count], the oldest first, so the copy
        // starts one past the beginning.
        o.History.assign(history.Items + 1, history.Items + 1 + history.Count);
        return o;
    };
    // Brings the player to the same state before both runs: an empty history, Play from song 0,
    // then the given number of Nexts. The closing Started() drops these starts from the count
    // below.
    const auto from = [this](int nexts) {
        Press(Ids::IdStop);
        Player().History->Clear();
        Press(Ids::IdPlay);
        for (int i = 0; i < nexts; ++i)
            Press(Ids::IdNext);
        Started();
    };
    for (bool forward : {true, false}) {
        for (int before : {0, 2, 3}) {
            // The larger counts run past the ends. From song 2 of four, five Nexts give 3, stop,
            // 0, 1, 2, since Next while stopped starts the list again.
            for (int presses : {1, 2, 3, 5, 9, 23}) {
                SCOPED_TRACE((forward ? "Next x" : "Prev x") + std::to_string(presses) + " after " +
                             std::to_string(before));
                from(before);
                for (int i = 0; i < presses; ++i)
                    Press(forward ? Ids::IdNext : Ids::IdPrev);
                // The buttons set the standard: the repeated command is run from the same state
                // and has to match this outcome.
                const Outcome pressed = outcome();
                from(before);
                if (forward)
                    Player().CmNextRepeated(presses);
                else
                    Player().CmPrevRepeated(presses);
                EXPECT_EQ(outcome(), pressed) << pressed.Path;
                // None is right as well: a single Next on the last song only stops.
                EXPECT_LE(Started().size(), 1u) << "one song opened";
            }
        }
    }
}

} // namespace
