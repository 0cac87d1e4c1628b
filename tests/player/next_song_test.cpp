// The play order on its own, without a window or a device: which song starts next in Normal
// and Random order, where a list ends, and how Prev walks back through the history.
#include "player/play_order.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

// The player's four fields and the order that works on them.
struct Order {
    // The fixed seed makes a random run repeat exactly, so a failure comes back on the next run.
    // Seeding happens in the body, after Choice has been built from the four fields.
    explicit Order(bool random = false, std::uint32_t seed = 1) : RandomMode(random) {
        Choice.Seed(seed);
    }

    // Starts songs as the player does, each start succeeding, and answers their indexes; a
    // start that finds the end of the list ends the run.
    std::vector<std::int32_t> Play(std::int32_t n, int starts) {
        std::vector<std::int32_t> started;
        // The count is tested before ChooseStart, so a run that got its number of starts ends
        // without asking again and NextIndex keeps the choice made by the last Started. Play(3,
        // 10) gets three starts, then the fourth ChooseStart finds the end, answers false and
        // leaves -1.
        for (int i = 0; i < starts && Choice.ChooseStart(n); ++i) {
            // Read before Started, which records this start and moves NextIndex on to the song
            // after it.
            started.push_back(NextIndex);
            Choice.Started(n);
        }
        return started;
    }

    // -1 means that no song is chosen. The next ChooseStart then picks one itself: the first song
    // in Normal order, a drawn one in Random order.
    std::int32_t NextIndex = -1;
    // The song last started. Restart leaves it alone, which lets Random order avoid that song
    // after a stop.
    std::int32_t LastIndex = -1;
    bool RandomMode;
    Stack History;
    // Works on the fields above and keeps no copies of them: a test that writes NextIndex or
    // RandomMode directly changes what the next call does.
    PlayOrder Choice{NextIndex, LastIndex, RandomMode, History};
};

TEST(PlayOrderNormal, PlaysTheListOnceFromTheFirstSongThenStops) {
    Order order;
    EXPECT_EQ(order.Play(3, 10), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(order.NextIndex, -1) << "the end of the list leaves no song chosen";
    EXPECT_EQ(order.LastIndex, 2);
    EXPECT_EQ(order.History.Count, 3);
    EXPECT_EQ(order.Play(3, 1), (std::vector<std::int32_t>{0})) << "and the next run starts over";
}

TEST(PlayOrderNormal, AnEmptyListHasNothingToStart) {
    Order order;
    EXPECT_FALSE(order.Choice.ChooseStart(0));
    EXPECT_EQ(order.NextIndex, -1);
    EXPECT_EQ(order.History.Count, 0);
}

TEST(PlayOrderNormal, AChosenIndexBeyondAShorterListIsItsEnd) {
    Order order;
    order.NextIndex = 5; // chosen in a longer list that the editor replaced
    EXPECT_FALSE(order.Choice.ChooseStart(3));
    EXPECT_EQ(order.NextIndex, -1);
    // 2 is the last valid index of three songs, so a choice made earlier is kept and not replaced
    // by the first song.
    order.NextIndex = 2;
    EXPECT_TRUE(order.Choice.ChooseStart(3));
    EXPECT_EQ(order.NextIndex, 2);
}

TEST(PlayOrderNormal, RestartBeginsAgainAtTheFirstSong) {
    Order order;
    order.Play(5, 2);
    ASSERT_EQ(order.NextIndex, 2);
    order.Choice.Restart();
    EXPECT_EQ(order.Play(5, 1), (std::vector<std::int32_t>{0}));
    // Two starts before Restart and one after it.
    EXPECT_EQ(order.History.Count, 3) << "stopping keeps the history";
}

class PlayOrderRandomList : public testing::TestWithParam<std::int32_t> {};

TEST_P(PlayOrderRandomList, NeverStartsTheSameSongTwiceInARowAndReachesEverySong) {
    const std::int32_t n = GetParam();
    for (std::uint32_t seed : {1u, 2u, 12345u}) {
        Order order(true, seed);
        // 200 starts are twice what the history holds, so the count checked below has reached its
        // limit, and they leave ample room for each of up to 20 songs to turn up.
        const std::vector<std::int32_t> started = order.Play(n, 200);
        ASSERT_EQ(started.size(), 200u) << "random order never stops at an end";
        std::set<std::int32_t> seen(started.begin(), started.end());
        // n different values that all lie from 0 to n - 1 can only be the whole list. The set is
        // sorted, so its two ends are the smallest and largest index.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(n));
        EXPECT_GE(*seen.begin(), 0);
        EXPECT_LT(*seen.rbegin(), n);
        for (std::size_t i = 1; i < started.size(); ++i)
            ASSERT_NE(started[i], started[i - 1]) << "seed " << seed << ", start " << i;
        EXPECT_EQ(order.History.Count, Stack::Capacity) << "the 100 newest starts";
    }
}

TEST_P(PlayOrderRandomList, TheFirstStartAfterStopAvoidsTheSongLastStarted) {
    Order order(true, 7);
    for (int round = 0; round < 50; ++round) {
        order.Play(GetParam(), 1);
        const std::int32_t last = order.LastIndex;
        // Drops the choice that Started had already made. ChooseStart then has to draw again, with
        // only LastIndex to tell it which song to avoid.
        order.Choice.Restart();
        ASSERT_TRUE(order.Choice.ChooseStart(GetParam()));
        ASSERT_NE(order.NextIndex, last) << "round " << round;
    }
}

// Two songs are the shortest list in which a repeat can be avoided; a single song has to repeat
// and is tested apart.
INSTANTIATE_TEST_SUITE_P(Songs, PlayOrderRandomList, testing::Values(2, 3, 7, 20));

TEST(PlayOrderRandom, TwoSongsAlternateOneSongRepeatsAndNoSongStops) {
    Order two(true, 3);
    const std::vector<std::int32_t> run = two.Play(2, 8);
    ASSERT_EQ(run.size(), 8u);
    for (std::size_t i = 1; i < run.size(); ++i)
        EXPECT_EQ(run[i], 1 - run[i - 1]);
    Order one(true);
    EXPECT_EQ(one.Play(1, 4), (std::vector<std::int32_t>{0, 0, 0, 0}));
    Order none(true);
    EXPECT_TRUE(none.Play(0, 4).empty()) << "an empty list stops at once";
    EXPECT_EQ(none.NextIndex, -1);
}

// The generator's values are spent as the player always spent them: none for an empty list,
// one for a single song. Two orders from one seed stay in step when they spend alike.
TEST(PlayOrderRandom, AnEmptyListDrawsNothingAndASingleSongOneNumber) {
    // One seed gives all three the same series of numbers. The wide range of 1000 makes a match by
    // chance unlikely, so an equal value shows how many numbers were spent before it.
    Order plain(true, 99), afterEmpty(true, 99), afterSingle(true, 99);
    const std::int32_t first = plain.Choice.RandomIndex(1000);
    const std::int32_t second = plain.Choice.RandomIndex(1000);
    EXPECT_EQ(afterEmpty.Choice.RandomIndex(0), 0);
    EXPECT_EQ(afterEmpty.Choice.RandomIndex(1000), first);
    EXPECT_EQ(afterSingle.Choice.RandomIndex(1), 0);
    // The single song used up the first number, so this draw matches the plain order's second.
    EXPECT_EQ(afterSingle.Choice.RandomIndex(1000), second);
}

TEST(PlayOrderRandom, SwitchingModeKeepsTheSongChosenAlready) {
    Order order;
    order.Play(10, 3);
    ASSERT_EQ(order.NextIndex, 3);
    // Songs 0, 1 and 2 have started and 3 is chosen. The mode counts when a choice is made, not
    // when a chosen song starts.
    order.RandomMode = true;
    EXPECT_EQ(order.Play(10, 1), (std::vector<std::int32_t>{3}));
    EXPECT_NE(order.NextIndex, 3) << "the choice after it is drawn";
}

// One history and what StepBack makes of it. Name becomes part of the test's name, so it may hold
// only letters, digits and underscores and must differ from row to row.
struct StepCase {
    const char* Name;
    std::vector<std::int32_t> History; // oldest first
    std::int32_t Chosen;               // NextIndex before Prev
    std::int32_t Next;                 // NextIndex after it
    std::int32_t Left;                 // entries left
};

class PlayOrderBackFrom : public testing::TestWithParam<StepCase> {};

// StepBack takes the newest entry off, then takes the one before it off as the new choice, because
// starting that song records it again. From 0, 1, 2 it drops 2, chooses 1 and leaves only 0. A
// lone entry is chosen itself, and an empty history changes nothing.
TEST_P(PlayOrderBackFrom, GoesToTheSongBeforeTheNewest) {
    Order order;
    for (std::int32_t index : GetParam().History)
        order.History.Push(index);
    order.NextIndex = GetParam().Chosen;
    order.Choice.StepBack();
    EXPECT_EQ(order.NextIndex, GetParam().Next);
    EXPECT_EQ(order.History.Count, GetParam().Left);
}

INSTANTIATE_TEST_SUITE_P(Histories, PlayOrderBackFrom,
                         testing::Values(StepCase{"ThreeStarts", {0, 1, 2}, 3, 1, 1},
                                         StepCase{"TwoStarts", {4, 9}, 10, 4, 0},
                                         StepCase{"OneStartPlaysItAgain", {6}, 7, 6, 0},
                                         StepCase{"NoneKeepsTheChoice", {}, 3, 3, 0},
                                         StepCase{"NoneAndNothingChosen", {}, -1, -1, 0}),
                         [](const testing::TestParamInfo<StepCase>& row) {
                             return row.param.Name;
                         });

TEST(PlayOrderBack, WalksBackThroughThreeStartsAsPrevDoes) {
    Order order;
    order.Play(5, 3); // songs 0, 1 and 2; 2 plays
    std::vector<std::int32_t> started;
    // The history goes from 0, 1, 2 to 0, 1, then to 0. The third step finds one entry, plays song
    // 0 again and records it, so one entry remains and CanStepBack is false.
    for (int prev = 0; prev < 3; ++prev) {
        order.Choice.StepBack();
        started.push_back(order.Play(5, 1).at(0));
    }
    EXPECT_EQ(started, (std::vector<std::int32_t>{1, 0, 0}));
    EXPECT_FALSE(order.Choice.CanStepBack());
}

TEST(PlayOrderBack, AfterMoreThanAHundredStartsGoesBack99Songs) {
    Order order;
    order.Play(150, 150);
    std::int32_t steps = 0;
    // Each round takes two entries off and the restart puts one back, so the history shrinks by
    // one and the loop ends with a single entry.
    while (order.Choice.CanStepBack()) {
        order.Choice.StepBack();
        // The history holds songs 50 to 149 at first. Step 0 drops 149 and plays 148; step 98, the
        // last, plays 50.
        EXPECT_EQ(order.Play(150, 1).at(0), 148 - steps);
        ++steps;
    }
    EXPECT_EQ(steps, 99) << "back to the oldest of the 100 newest starts, song 50";
    EXPECT_EQ(order.LastIndex, 50);
}

} // namespace
