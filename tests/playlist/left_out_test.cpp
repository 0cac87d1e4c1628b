// Paths a list cannot keep (over 259 bytes, or holding a control byte) are left out of an Add,
// a drop or a folder scan, and the user is told once, at its end, how many and why.
#include "editor_fixture.h"

#include <filesystem>

namespace {

// Unlike Paths, Touch creates real files, which a folder scan needs in order to find them.
class LeftOut : public EditorTest {
protected:
    std::string Touch(const std::string& name) { return TouchFile(Dir, name); }
};

TEST_F(LeftOut, ADropTellsOnceHowManyFilesWereLeftOutAndWhy) {
    MakeList("", {});
    const std::string good = Touch("tree/good.mid");
    // The literal is split because a hex escape takes every hex digit after it: written together,
    // "\x02b" would be a single character.
    Touch("tree/a\x02"
          "b.mid"); // 0x02 would end the field and split the list
    Touch("tree/line\nend.mid");
    // Here the control byte is in the folder's name. The whole path is checked, so the harmless
    // x.mid is left out too.
    Touch("tree/tab\tsub/x.mid");
    const std::string base = Dir.File("tree/deep");
    // The path comes to 259 bytes plus the slash and ".mid", 264 in all, whatever the length of
    // the temporary folder's name.
    Touch("tree/deep/" + std::string(259 - base.size(), 'g') + ".mid");
    const std::string loose = Touch("loose\x1F.MID");
    // A folder and a single file in one drop share one summary: four paths with control bytes and
    // one too long make five.
    Run([&] { Drop({Dir.File("tree"), loose}); });
    EXPECT_EQ(Songs(), std::vector<std::string>{good});
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text, "5 個のファイルは演奏リストに追加しませんでした。\n"
                                   "パスが259バイトを超えるもの: 1 個\n"
                                   "パスに制御文字を含むもの: 4 個");
    EXPECT_EQ(Boxes.Shown[0].Caption, "Sonavert");
    EXPECT_EQ(Boxes.Shown[0].Style, MB_OK | MB_ICONWARNING);
}

TEST_F(LeftOut, ADropThatLeavesNothingOutSaysNothing) {
    MakeList("", {});
    const std::string song = Touch("ok.mid");
    Run([&] { Drop({song}); });
    EXPECT_EQ(Songs(), std::vector<std::string>{song});
    EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(LeftOut, AddTellsOfAChosenFileItLeavesOut) {
    MakeList("", {});
    const std::string control = Touch("picked/a\x02"
                                      "b.mid");
    const std::string tooLong = Dir.File(std::string(250, 'l') + ".mid");
    // The name alone has 254 bytes, so the limit is passed only if the folder adds at least six.
    // This stops the test where the temporary path is too short.
    ASSERT_GE(tooLong.size(), 260u);
    FileDialogs.Answers = {control, tooLong};
    Run([&] {
        Press(Editor::IdAdd);
        Press(Editor::IdAdd);
    });
    EXPECT_TRUE(Songs().empty());
    // Each Add is an operation of its own and gets its own box, which names only the reason that
    // applied.
    ASSERT_EQ(Boxes.Shown.size(), 2u);
    EXPECT_EQ(Boxes.Shown[0].Text, "1 個のファイルは演奏リストに追加しませんでした。\n"
                                   "パスに制御文字を含むもの: 1 個");
    EXPECT_EQ(Boxes.Shown[1].Text, "1 個のファイルは演奏リストに追加しませんでした。\n"
                                   "パスが259バイトを超えるもの: 1 個");
}

// From 511 songs, one of b.mid and c.mid fills the list to 512 and the other meets the full list.
// The file with the control byte takes no place but is still counted, and its summary comes after
// the message about the full list.
TEST_F(LeftOut, AFullListStillEndsTheDropAndTheSummaryFollows) {
    std::vector<std::string> many;
    for (int i = 0; i < 511; ++i)
        many.push_back("/music/" + std::to_string(i) + ".mid");
    MakeList("", many);
    Touch("tree/a\x01.mid");
    Touch("tree/b.mid");
    Touch("tree/c.mid");
    Run([&] { Drop({Dir.File("tree")}); });
    EXPECT_EQ(App->CurrentList->Count, 512u);
    ASSERT_EQ(Boxes.Shown.size(), 2u);
    EXPECT_EQ(Boxes.Shown[0].Text, "これ以上ファイルを追加できません");
    EXPECT_EQ(Boxes.Shown[1].Text, "1 個のファイルは演奏リストに追加しませんでした。\n"
                                   "パスに制御文字を含むもの: 1 個");
}

} // namespace
