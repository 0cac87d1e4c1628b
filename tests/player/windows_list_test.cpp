// A play list made on Windows, copied here beside its songs: its Shift-JIS Windows paths play
// from the files found for them, and the player shows each song by its Windows name.
#include "platform/registry/registry_key.h"
#include "platform/text/display_text.h"
#include "player_fixture.h"

#include <QSettings>
#include <filesystem>

namespace {

using Ids = TSonavertDlgClient;

// Shift-JIS bytes, as the Windows program stored them.
const std::string Kyoku = "\x8B\xC8";                     // 曲
const std::string Ichi = "\x88\xEA";                      // 一
const std::string San = "\x8E\x4F";                       // 三
const std::string Nai = "\x96\xB3\x82\xA2";               // 無い
const std::string Ongaku = "\x89\xB9\x8A\x79";            // 音楽
const std::string SjisTitle = "\x83\x8D\x83\x62\x83\x4E"; // ロック

class WindowsList : public PlayerTest {
protected:
    // The list file byte by byte, as Windows wrote it.
    void WriteWindowsList(const std::vector<std::string>& paths) {
        std::string bytes = "Sonavert(\x89\xBC\x8F\xCC) ver0.1 bata\x02"
                            "0987873\x02"
                            "0987873\x02" +
                            SjisTitle + "\x02" + std::to_string(paths.size()) + "\x02";
        for (const std::string& path : paths)
            bytes += path + "\x02";
        std::filesystem::create_directories(Dir.File("lists"));
        ListPath = Dir.File("lists/rock.mdd");
        WriteBytes(ListPath, bytes);
        std::strcpy(StartListName, ListPath.c_str());
    }

    std::string Beside(const std::string& name) {
        std::filesystem::create_directories(std::filesystem::path(Dir.File(name)).parent_path());
        return Song(name, "");
    }

    // The songs the service was asked to open since the last call.
    std::vector<std::string> Opened() {
        std::vector<std::string> opened;
        for (const std::string& call : Service.Take()) {
            if (call.rfind("open sequencer ", 0) == 0)
                opened.push_back(call.substr(15));
        }
        return opened;
    }

    QString Shown() { return ::DisplayText(Player().Display.Text); }

    const std::string Music = "C:\\Users\\me\\Music\\";
};

TEST_F(WindowsList, PlaysEachSongFromTheFileFoundForIt) {
    const std::string bySuffix = Beside("lists/曲/一.mid");
    const std::string byCase = Beside("lists/Album/Song Two.MID");
    const std::string byMapping = Beside("archive/" + std::string("三.mid"));
    {
        QSettings settings(QString::fromStdString(RegistryKey::FilePath(SettingsKeyPath)),
                           QSettings::IniFormat);
        settings.beginWriteArray("FolderMappings");
        settings.setArrayIndex(0);
        settings.setValue("Windows", "D:\\Archive");
        settings.setValue("Linux", QString::fromStdString(Dir.File("archive")));
        settings.endArray();
    }
    StoreNumber("DisplayMode", SettingData::ShowFileName);
    WriteWindowsList({Music + Kyoku + "\\" + Ichi + ".mid", Music + "album\\song two.mid",
                      "D:\\Archive\\" + San + ".mid"});
    Start();
    EXPECT_EQ(Frame().GetCaption(), "ロック [Sonavert]");

    Press(Ids::IdPlay);
    EXPECT_EQ(Opened(), std::vector<std::string>{bySuffix});
    EXPECT_EQ(Shown(), QString::fromUtf8("一.mid"));
    Notify();
    EXPECT_EQ(Opened(), std::vector<std::string>{byCase});
    EXPECT_EQ(Shown(), QString::fromUtf8("song two.mid")) << "the name the list gives it";
    Notify();
    EXPECT_EQ(Opened(), std::vector<std::string>{byMapping});
    EXPECT_EQ(Shown(), QString::fromUtf8("三.mid"));
    EXPECT_TRUE(Boxes.Shown.empty());
    EXPECT_EQ(std::string(App->CurrentList->GetPath(0)), Music + Kyoku + "\\" + Ichi + ".mid")
        << "the list keeps what it holds";
}

TEST_F(WindowsList, ASongFoundNowhereIsPassedOver) {
    Beside("lists/一.mid");
    const std::string missing = Music + Ongaku + "\\" + Nai + ".mid";
    WriteWindowsList({missing, Music + Ichi + ".mid"});
    Start();
    Service.OpenResults = {MCIERR_FILE_NOT_FOUND};
    Press(Ids::IdPlay);
    const std::vector<std::string> opened = Opened();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], missing) << "asked for as the list names it";
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Caption, missing);
    EXPECT_TRUE(Player().Midi->IsOpen) << "the next song plays";
    EXPECT_FALSE(Enabled(Ids::IdPlay));
}

} // namespace
