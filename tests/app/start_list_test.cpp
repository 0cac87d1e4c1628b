// The list the player starts with, and what "List" holds after it closes: a list that could not
// be opened (a drive not mounted now, say) stays the user's setting unless another list took
// its place; a path too long for a list is told, not dropped in silence. And the main window
// made at start: a frame around what the program's maker makes, with the program's icon.
#include "app/m_reg.h"
#include "app/song_message_route.h"
#include "app/t_sdi_dec_frame.h"
#include "app/t_sonavert_app.h"
#include "files.h"
#include "recorded_boxes.h"
#include "songs/song_messages.h"

#include <QIcon>
#include <QWidget>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

class StartList : public testing::Test {
protected:
    void SetUp() override {
        StartListName[0] = '\0';
        TooLongStartList.clear();
    }
    void TearDown() override { StartListName[0] = '\0'; }

    void StoreList(const std::string& path) {
        MReg reg(SettingsKeyPath);
        reg.WriteText("List", path.c_str());
    }
    std::string StoredList() {
        MReg reg(SettingsKeyPath);
        return reg.ReadText("List");
    }
    std::string AList(const std::string& name) {
        const std::string path = Dir.File(name);
        PlayListData list;
        std::strcpy(list.FileName, path.c_str());
        list.SetTitle(name.c_str());
        EXPECT_TRUE(list.Save());
        return path;
    }

    TempDir Dir;
    RecordedBoxes Boxes;
    const std::string Unmounted = "/media/me/USB-DISK/曲/lists/rock.mdd";
};

TEST_F(StartList, AStoredListThatCannotBeOpenedIsWrittenBackUnchanged) {
    StoreList(Unmounted);
    {
        TSonavertApp app;
        EXPECT_EQ(app.CurrentList->FileName[0], '\0');
        app.CanClose();
    }
    EXPECT_EQ(StoredList(), Unmounted);
}

TEST_F(StartList, AnotherListOpenedMeanwhileTakesItsPlace) {
    StoreList(Unmounted);
    const std::string other = AList("other.mdd");
    {
        TSonavertApp app;
        app.CurrentList = std::make_unique<PlayListData>(other.c_str());
        app.CanClose();
    }
    EXPECT_EQ(StoredList(), other);
}

TEST_F(StartList, AMissingListOnTheCommandLineLeavesTheStoredOneAsItWas) {
    StoreList(Unmounted);
    std::strcpy(StartListName, Dir.File("gone.mdd").c_str());
    {
        TSonavertApp app;
        EXPECT_EQ(app.CurrentList->FileName[0], '\0');
        app.CanClose();
    }
    EXPECT_EQ(StoredList(), Unmounted);
}

TEST_F(StartList, AMissingListOnTheCommandLineIsToldWithItsPath) {
    const std::string gone = Dir.File("gone.mdd");
    std::strcpy(StartListName, gone.c_str());
    TSonavertApp app;
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text, "ファイルが見つかりません。");
    EXPECT_EQ(Boxes.Shown[0].Caption, gone);
}

// A song given on the command line by mistake, or any file that is not a list: told, not taken
// as the list (so 保存 cannot write over it), and the stored list stays stored.
struct NotAListStart {
    const char* Name;
    const char* File;
    std::string Bytes;
};

class StartListNotAList : public StartList, public testing::WithParamInterface<NotAListStart> {};

TEST_P(StartListNotAList, IsRefusedAndLeftAsItIs) {
    RouteSongMessages();
    StoreList(Unmounted);
    const std::string path = Dir.File(GetParam().File);
    WriteBytes(path, GetParam().Bytes);
    std::strcpy(StartListName, path.c_str());
    {
        TSonavertApp app;
        EXPECT_EQ(app.CurrentList->FileName[0], '\0');
        EXPECT_EQ(app.CurrentList->Count, 0u);
        EXPECT_FALSE(app.CurrentList->Save());
        app.CanClose();
    }
    SetSongMessageHandler(nullptr);
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text, "このファイルは演奏リストファイル(MDDファイル)ではありません");
    EXPECT_EQ(Boxes.Shown[0].Caption, path);
    EXPECT_EQ(ReadBytes(path), GetParam().Bytes);
    EXPECT_EQ(StoredList(), Unmounted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartListNotAList,
    testing::Values(
        NotAListStart{
            "MidiFile", "song.mid",
            std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0MTrk\0\0\0\x04\0\xFF\x2F\0", 26)},
        NotAListStart{"Text", "notes.mdd", "rock\n/music/a.mid\n"},
        NotAListStart{"Empty", "empty.mdd", ""},
        NotAListStart{"WrongHeader", "old.mdd",
                      "Sonavert ver0.0\x02"
                      "0987873\x02"}),
    [](const auto& test) { return std::string(test.param.Name); });

// Names are bytes: a Shift-JIS name, or any that is not UTF-8, opens like any other.
TEST_F(StartList, AListWhoseNameIsNotUtf8Opens) {
    for (const std::string name : {"n\xff\xfe\x81.mdd", "\x83\x8D\x83\x62\x83\x4E.mdd"}) {
        SCOPED_TRACE(name);
        const std::string path = AList(name);
        std::strcpy(StartListName, path.c_str());
        TSonavertApp app;
        EXPECT_STREQ(app.CurrentList->FileName, path.c_str());
        EXPECT_STREQ(app.CurrentList->GetTitle(), name.c_str());
        EXPECT_TRUE(Boxes.Shown.empty());
        app.CanClose();
        EXPECT_EQ(StoredList(), path);
    }
}

TEST_F(StartList, AListThatOpenedIsWrittenAsTheListHoldsIt) {
    const std::string rock = AList("rock.mdd");
    StoreList(rock);
    {
        TSonavertApp app;
        EXPECT_STREQ(app.CurrentList->FileName, rock.c_str());
        app.CurrentList = std::make_unique<PlayListData>(); // the editor's New
        app.CanClose();
    }
    EXPECT_EQ(StoredList(), "") << "a new list without a file is what the user left";
}

TEST_F(StartList, APathTooLongForAListIsToldWithThePathAsCaption) {
    const std::string rock = AList("rock.mdd");
    StoreList(rock);
    const std::string tooLong = "/home/me/" + std::string(260, 'l') + ".mdd";
    TooLongStartList = tooLong;
    TSonavertApp app;
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text, "ファイルのパスが長すぎます。");
    EXPECT_EQ(Boxes.Shown[0].Caption, tooLong);
    EXPECT_EQ(Boxes.Shown[0].Style, MB_OK | MB_ICONWARNING);
    EXPECT_STREQ(app.CurrentList->FileName, rock.c_str()) << "the player starts as without it";
    EXPECT_TRUE(TooLongStartList.empty()) << "told once";
}

TEST_F(StartList, TheMainFrameHoldsWhatTheMakerHandedToTheApplicationMakes) {
    TWindow* made = nullptr;
    int calls = 0;
    TSonavertApp app([&] {
        ++calls;
        auto client = std::make_unique<TWindow>(nullptr);
        made = client.get();
        return client;
    });
    EXPECT_EQ(calls, 0) << "the player is made with the main window, not before";
    app.InitMainWindow();
    EXPECT_EQ(calls, 1);
    auto* frame = dynamic_cast<TSDIDecFrame*>(app.GetMainWindow());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetClientWindow(), made);
    ASSERT_TRUE(frame->Create());
    EXPECT_FALSE(frame->GetHandle()->windowIcon().isNull());
    frame->Destroy();
}

TEST_F(StartList, WithoutAMakerTheFrameStandsAlone) {
    TSonavertApp app;
    app.InitMainWindow();
    auto* frame = dynamic_cast<TSDIDecFrame*>(app.GetMainWindow());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetClientWindow(), nullptr);
}

// The dialogs' icon statics ask the application object for icons by number: the program's
// answers icon 1001, the window layer's own base has none.
TEST_F(StartList, TheApplicationAnswersTheProgramIconByItsNumber) {
    {
        TSonavertApp app;
        EXPECT_FALSE(app.LoadIcon(1001).isNull());
        EXPECT_TRUE(app.LoadIcon(1002).isNull());
    }
    TApplication plain("plain");
    EXPECT_TRUE(plain.LoadIcon(1001).isNull());
}

} // namespace
