// The list in memory: adding, removing, swapping and the limits of its texts.
#include "songs/play_list_data.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Exercises a play list by its return values, its Count and the paths it gives back, without
// writing a file. AddSongs fills a list with paths numbered from 0, so after a removal or swap the
// number in a path still tells where the song began. Tables of cases drive the checks on paths,
// removals and titles, and the plain tests cover capacity, swapping and file names. Refused
// additions and removals must leave the list as it was, whereas a title that is too long is
// shortened and accepted.
void AddSongs(PlayListData& list, int count) {
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(list.Add(("/music/" + std::to_string(i) + ".mid").c_str()));
}

TEST(PlayListData, StartsEmpty) {
    PlayListData list;
    EXPECT_STREQ(list.GetTitle(), "");
    EXPECT_STREQ(list.FileName, "");
    EXPECT_EQ(list.Count, 0u);
}

TEST(PlayListData, HoldsExactly512Songs) {
    PlayListData list;
    // Stops one short of the limit, so the next Add takes the last free place, index 511, and the
    // one after it is refused.
    AddSongs(list, 511);
    EXPECT_TRUE(list.Add("/music/last.mid"));
    EXPECT_EQ(list.Count, 512u);
    EXPECT_FALSE(list.Add("/music/one-too-many.mid"));
    EXPECT_EQ(list.Count, 512u);
    EXPECT_STREQ(list.GetPath(511), "/music/last.mid");
}

TEST(PlayListData, AddRefusesAPathThatWouldBeCut) {
    PlayListData list;
    // 259 bytes is the longest path taken; one of 260 is refused whole and not shortened, since a
    // cut path would name another file.
    const std::string longest(259, 'a');
    EXPECT_TRUE(list.Add(longest.c_str()));
    EXPECT_EQ(list.GetPath(0), longest);
    EXPECT_FALSE(list.Add(std::string(260, 'b').c_str()));
    EXPECT_EQ(list.Count, 1u);
}

struct PathCase {
    // Becomes the end of the test's name, for which GoogleTest wants letters and digits without
    // spaces.
    const char* Name;
    std::string Path;
    PathFault Fault;
};

class PlayListPaths : public testing::TestWithParam<PathCase> {};

// A control byte would break the file (0x02 ends a field: the songs after it would be lost on
// reading) or name nothing a person can type; such a path is refused like an overlong one.
TEST_P(PlayListPaths, AreRefusedWithTheirFaultAndNothingChanged) {
    const PathCase& c = GetParam();
    EXPECT_EQ(PlayListData::CheckPath(c.Path), c.Fault);
    PlayListData list;
    // One song is there beforehand, so Count tells the outcomes apart: 2 when the path is taken,
    // still 1 when it is refused.
    list.Add("/music/first.mid");
    // Add must agree with CheckPath: it succeeds exactly when no fault is reported.
    EXPECT_EQ(list.Add(c.Path.c_str()), c.Fault == PathFault::None);
    EXPECT_EQ(list.Count, c.Fault == PathFault::None ? 2u : 1u);
}

// Longest is 1 + 254 + 4 = 259 bytes and TooLong one more. FieldEnd is split into two literals
// because \x takes every hex digit that follows, so "\x02b" would be the single byte 0x2B.
// ShiftJis has bytes from 0x80 up, which are negative where char is signed and must not pass for
// values below 0x20.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayListPaths,
    testing::Values(PathCase{"Plain", "/music/曲 1.mid", PathFault::None},
                    PathCase{"Longest", "/" + std::string(254, 'a') + ".mid", PathFault::None},
                    PathCase{"TooLong", "/" + std::string(255, 'a') + ".mid", PathFault::TooLong},
                    PathCase{"FieldEnd",
                             "/music/a\x02"
                             "b.mid",
                             PathFault::ControlByte},
                    PathCase{"First", "/music/\x01.mid", PathFault::ControlByte},
                    PathCase{"Last", "/music/\x1F.mid", PathFault::ControlByte},
                    PathCase{"LineEnd", "/music/a\nb.mid", PathFault::ControlByte},
                    PathCase{"Tab", "/music/a\tb.mid", PathFault::ControlByte},
                    PathCase{"DeleteIsNotOne", "/music/a\x7F.mid", PathFault::None},
                    PathCase{"ShiftJis", "C:\\\x8B\xC8\\\x88\xEA.mid", PathFault::None}),
    [](const auto& test) { return std::string(test.param.Name); });

struct RemoveCase {
    const char* Name;
    int Songs;
    unsigned Index;
    bool Removed;
    // The paths expected afterwards, in order, still carrying the numbers AddSongs gave them.
    std::vector<std::string> Left;
};

class PlayListRemove : public testing::TestWithParam<RemoveCase> {};

TEST_P(PlayListRemove, MovesTheLaterSongsForward) {
    const RemoveCase& c = GetParam();
    PlayListData list;
    AddSongs(list, c.Songs);
    EXPECT_EQ(list.Remove(c.Index), c.Removed);
    // Stops before the loop if the sizes differ, so GetPath is not asked for a song past the end.
    ASSERT_EQ(list.Count, c.Left.size());
    for (std::size_t i = 0; i < c.Left.size(); ++i)
        EXPECT_EQ(list.GetPath(static_cast<int>(i)), c.Left[i]) << i;
}

// PastTheEnd uses index 3 with three songs, the first index equal to Count; FromEmpty does the
// same with 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayListRemove,
    testing::Values(
        RemoveCase{"First", 3, 0, true, {"/music/1.mid", "/music/2.mid"}},
        RemoveCase{"Last", 3, 2, true, {"/music/0.mid", "/music/1.mid"}},
        RemoveCase{"PastTheEnd", 3, 3, false, {"/music/0.mid", "/music/1.mid", "/music/2.mid"}},
        RemoveCase{"FromEmpty", 0, 0, false, {}}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST(PlayListData, SwapExchangesTwoSongs) {
    PlayListData list;
    AddSongs(list, 3);
    EXPECT_TRUE(list.Swap(0, 2));
    EXPECT_STREQ(list.GetPath(0), "/music/2.mid");
    EXPECT_STREQ(list.GetPath(1), "/music/1.mid");
    EXPECT_STREQ(list.GetPath(2), "/music/0.mid");
}

TEST(PlayListData, RemoveAfterSwapKeepsEverySongOnce) {
    PlayListData list;
    AddSongs(list, 4);
    // The two swaps reverse the list to 3, 2, 1, 0, so Remove(1) takes out song 2 and leaves 3, 1,
    // 0.
    list.Swap(0, 3);
    list.Swap(1, 2);
    ASSERT_TRUE(list.Remove(1));
    ASSERT_EQ(list.Count, 3u);
    EXPECT_STREQ(list.GetPath(0), "/music/3.mid");
    EXPECT_STREQ(list.GetPath(1), "/music/1.mid");
    EXPECT_STREQ(list.GetPath(2), "/music/0.mid");
}

struct TitleCase {
    const char* Name;
    std::string Given;
    std::string Kept;
};

class PlayListTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(PlayListTitle, KeepsAtMost254Bytes) {
    PlayListData list;
    // Returns true even when the title has to be cut, unlike Add, which refuses a path that is too
    // long.
    EXPECT_TRUE(list.SetTitle(GetParam().Given.c_str()));
    EXPECT_EQ(list.GetTitle(), GetParam().Kept);
}

// "曲" is three bytes in UTF-8: 84 of them fill 252 bytes, and the 85th would pass 254.
const std::string Kyoku = "\xE6\x9B\xB2";
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Utf8Fits is 1 + 252 + 1 = 254 bytes and is kept whole. In OtherBytes, 0x89 has the form of a
// UTF-8 continuation byte, so a cut that stepped back to the start of a character would find none
// and keep nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayListTitle,
    testing::Values(TitleCase{"Short", "Rock", "Rock"},
                    TitleCase{"Exactly254", std::string(254, 't'), std::string(254, 't')},
                    TitleCase{"Over254", std::string(300, 't'), std::string(254, 't')},
                    TitleCase{"Utf8NotSplit", Repeat(Kyoku, 90), Repeat(Kyoku, 84)},
                    TitleCase{"Utf8Fits", "x" + Repeat(Kyoku, 84) + "y",
                              "x" + Repeat(Kyoku, 84) + "y"},
                    // Shift-JIS bytes are not UTF-8, so they are cut at the byte limit.
                    TitleCase{"OtherBytes", std::string(300, '\x89'), std::string(254, '\x89')}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST(PlayListData, SaveWithoutAFileWritesNothing) {
    PlayListData list;
    list.Add("/music/a.mid");
    // The list was made without a file name, so Save has nowhere to write and reports false.
    EXPECT_FALSE(list.Save());
}

TEST(PlayListData, ConstructorRefusesAnOverlongFileName) {
    // The name is 5 + 300 + 4 = 309 bytes; it is dropped entirely and not shortened, which leaves
    // an empty list without a file.
    const std::string name = "/tmp/" + std::string(300, 'n') + ".mdd";
    PlayListData list(name.c_str());
    EXPECT_STREQ(list.FileName, "");
    EXPECT_EQ(list.Count, 0u);
}

} // namespace
