// The strip's text and the window's caption are composed as text: a song's title, its file
// name and the list's title may each come in a different encoding (Shift-JIS from files made
// on Windows, UTF-8 from this system), and each is decoded on its own before they are joined.
#include "platform/text/display_text.h"
#include "player_fixture.h"

#include <QWidget>
#include <filesystem>

namespace {

using Ids = TSonavertDlgClient;

const std::string ShiftJisTestSong = "\x83\x65\x83\x58\x83\x67\x8B\xC8"; // テスト曲

struct TextCase {
    const char* Name;
    std::uint32_t Mode;
    std::string Title;    // bytes in the song's file
    std::string FileName; // the song's file, in a folder 曲
    const char* Shown;
};

class ComposedText : public PlayerTest, public testing::WithParamInterface<TextCase> {};

TEST_P(ComposedText, EachPartIsDecodedOnItsOwn) {
    const TextCase& c = GetParam();
    MakeList(0);
    std::filesystem::create_directory(Dir.File("曲"));
    {
        PlayListData list(ListPath.c_str());
        list.Add(Song("曲/" + c.FileName, c.Title).c_str());
        list.Save();
    }
    StoreNumber("DisplayMode", c.Mode);
    Start();
    Press(Ids::IdPlay);
    EXPECT_EQ(::DisplayText(DisplayText()), QString::fromUtf8(c.Shown));
    Frame().ShowWindow(SW_MINIMIZE);
    EXPECT_EQ(::DisplayText(Frame().GetCaption()), ::DisplayText(Player().CurrentTitle));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComposedText,
    testing::Values(
        TextCase{"ShiftJisTitleUtf8Name", 3, ShiftJisTestSong, "テスト.mid",
                 "テスト曲 / テスト.mid"},
        TextCase{"Utf8TitleUtf8Name", 3, "テスト曲", "テスト.mid", "テスト曲 / テスト.mid"},
        TextCase{"ShiftJisTitleAsciiName", 3, ShiftJisTestSong, "test.mid", "テスト曲 / test.mid"},
        TextCase{"ShiftJisTitleAlone", 1, ShiftJisTestSong, "テスト.mid", "テスト曲"},
        TextCase{"Utf8NameAlone", 2, ShiftJisTestSong, "テスト.mid", "テスト.mid"},
        TextCase{"NoTitleGivesTheBareName", 3, "", "テスト.mid", "テスト / テスト.mid"}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST_F(PlayerTest, AShiftJisListTitleShowsInTheCaption) {
    MakeList(1);
    {
        PlayListData list(ListPath.c_str());
        list.SetTitle("\x89\xBC\x8F\xCC"); // 仮称, as an older list holds it
        list.Save();
    }
    Start();
    EXPECT_EQ(Frame().GetCaption(), "仮称 [Sonavert]");
}

TEST_F(PlayerTest, ALongListTitleIsCutBetweenCharacters) {
    for (const std::string& piece : {std::string("\x89\xBC"), std::string("曲")}) {
        MakeList(1);
        std::string title = "a";
        while (title.size() < 254 - piece.size())
            title += piece;
        {
            PlayListData list(ListPath.c_str());
            list.SetTitle(title.c_str());
            list.Save();
        }
        Start();
        const std::string caption = Frame().GetCaption();
        EXPECT_FALSE(::DisplayText(caption).contains(QChar::ReplacementCharacter)) << caption;
        EXPECT_TRUE(caption.ends_with(" [Sonavert]")) << caption;
        EXPECT_LT(caption.size(), 260u);
        Frame().Destroy();
        App.reset();
    }
}

TEST_F(PlayerTest, MinimisedBeforeAnySongTheWindowTitleIsBlank) {
    MakeList(1);
    Start();
    Frame().ShowWindow(SW_MINIMIZE);
    EXPECT_EQ(Frame().GetCaption(), "");
    // Qt's platform windows show the application's name for an empty title, never for a blank.
    const QString shown = Frame().GetHandle()->windowTitle();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.trimmed().isEmpty()) << shown.toStdString();
    Frame().ShowWindow(SW_RESTORE);
    EXPECT_EQ(Frame().GetHandle()->windowTitle(), "Rock [Sonavert]");
}

} // namespace
