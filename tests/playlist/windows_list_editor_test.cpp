// A list made on Windows in the editor: its songs show as their Windows paths, readable, and
// a save keeps the bytes of every song it did not touch, so the list still reads on Windows.
#include "editor_fixture.h"

namespace {

const std::string Kyoku = "\x8B\xC8"; // 曲, Shift-JIS
const std::string Ichi = "\x88\xEA";  // 一
const std::string Hyou = "\x95\x5C";  // 表, whose second byte is a backslash

TEST_F(EditorTest, AWindowsListShowsItsSongsDecodedAndSavesThemByteForByte) {
    const std::string file = Dir.File("windows.mdd");
    const std::vector<std::string> windows = {"C:\\Music\\" + Kyoku + "\\" + Ichi + ".mid",
                                              "C:\\Music\\" + Hyou + "\\" + Hyou + ".mid",
                                              "D:\\other.mid"};
    const std::string title = "\x83\x8D\x83\x62\x83\x4E"; // ロック
    WriteBytes(file, ListFileBytes(title, windows));
    App->CurrentList = std::make_unique<PlayListData>(file.c_str());
    const std::string added = TouchFile(Dir, "here/new.mid");
    Run([&] {
        EXPECT_EQ(Shown(), (std::vector<std::string>{"C:\\Music\\曲\\一.mid",
                                                     "C:\\Music\\表\\表.mid", "D:\\other.mid"}));
        EXPECT_EQ(TitleEdit()->text(), QString::fromUtf8("ロック"));
        Click(2);
        Press(Editor::IdDelete);
        Drop({added});
        Press(Editor::IdSave);
        Press(Editor::IdClose);
    });
    EXPECT_EQ(ReadBytes(file), ListFileBytes(title, {windows[0], windows[1], added}))
        << "the untouched title and songs keep their Shift-JIS bytes";
}

} // namespace
