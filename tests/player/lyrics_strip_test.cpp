// A song's words in the display strip, through the whole player on real FluidSynth (the ALSA
// null device), with the audio thread held at known points of the song: the line being sung,
// its sung part in the text colour and the rest dimmed; a pause keeps it; the setting off, or
// a song without words, shows the title as the display mode says; the caption keeps it.
#include "app/t_sdi_dec_frame.h"
#include "app/t_sonavert_app.h"
#include "files.h"
#include "fluid_service.h"
#include "platform/mci/sequencer_settings.h"
#include "platform/registry/registry_key.h"
#include "player/paint/display_painting.h"
#include "player/t_sonavert_dlg_client.h"
#include "recorded_boxes.h"
#include "render_meter.h"
#include "sequencer/t_midi.h"
#include "smf_builder.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QImage>
#include <QPushButton>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr std::int64_t Rate = 44100;
const TColor White(255, 255, 255);
const TColor Black(0, 0, 0);

// 「あい」 in Shift-JIS, a title and two syllables: あ at half a second, い at one second; the
// second line う at a second and a half, た at 1.75 s; two seconds in all.
std::string SungSong() {
    Smf::Track track;
    track.Meta(0, 0x03, "\x82\xA0\x82\xA2").NoteOn(0, 0, 60);
    track.Meta(480, 0x05, "\x82\xA0").Meta(480, 0x05, "\x82\xA2\r");
    track.Meta(480, 0x05, "\x82\xA4").Meta(240, 0x05, "\x82\xBD");
    track.NoteOff(240, 0, 60).End();
    return Smf::File({track});
}

// Handles events for a few frames, so the strip's timer and paints have their turn (also
// once after the time is up, for a thread that was kept off the processor meanwhile).
void Frames(int count = 5) {
    Linger(count * LyricsStrip::FrameMilliseconds);
    QCoreApplication::processEvents();
}

// Handles events until the strip shows that sung part, or gives up after a while.
bool WaitForSung(TSonavertDlgClient& player, const char* sung) {
    WaitUntil([&] { return player.Display.LyricSung == QString::fromUtf8(sung); });
    Frames(1); // and its paint
    return player.Display.LyricSung == QString::fromUtf8(sung);
}

// Where the strip's picture holds the text colour and the dimmed colour: the rightmost
// column of the one and the columns of the other to the right of it.
struct Marked {
    int Sung = 0;        // pixels in the text colour
    int LastSungX = -1;  // the rightmost of them
    int DimmedAfter = 0; // dimmed pixels right of it
};

Marked Look(TSonavertDlgClient& player) {
    const QImage strip = player.Display.GetHandle()->grab().toImage();
    if (const char* dir = std::getenv("SONAVERT_LOOK_DIR")) {
        static int shot = 0;
        strip.save(QString::fromUtf8(dir) + "/lyrics" + QString::number(++shot) + ".png");
    }
    const QColor dimmed = DimmedColor(White, Black).ToQColor();
    Marked marked;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            if (strip.pixelColor(x, y) == White.ToQColor()) {
                ++marked.Sung;
                marked.LastSungX = std::max(marked.LastSungX, x);
            }
    for (int y = 0; y < strip.height(); ++y)
        for (int x = marked.LastSungX + 2; x < strip.width(); ++x)
            marked.DimmedAfter += strip.pixelColor(x, y) == dimmed;
    return marked;
}

class LyricsStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegistryKey key;
        ASSERT_TRUE(key.Open(SequencerSettingsKeyPath));
        key.WriteText("AudioDriver", "alsa");
        key.WriteText("AudioDevice", "null");
        FluidMciService::Instance().Shutdown();
    }

    // A player on a list of the given songs, its strip white on black.
    TSonavertDlgClient& StartPlayer(const std::vector<std::pair<std::string, std::string>>& songs) {
        PlayListData list;
        for (const auto& [name, bytes] : songs) {
            WriteBytes(Dir.File(name), bytes);
            list.Add(Dir.File(name).c_str());
        }
        std::strcpy(list.FileName, Dir.File("うた.mdd").c_str());
        EXPECT_TRUE(list.Save());
        std::strcpy(StartListName, list.FileName);
        App = std::make_unique<TSonavertApp>(
            [] { return std::make_unique<TSonavertDlgClient>(nullptr, FluidService); });
        App->InitMainWindow();
        EXPECT_TRUE(App->GetMainWindow()->Create());
        auto* frame = static_cast<TSDIDecFrame*>(App->GetMainWindow());
        auto& player = *static_cast<TSonavertDlgClient*>(frame->GetClientWindow());
        App->ChangeTextColor(White);
        App->ChangeBkColor(Black);
        return player;
    }

    void TearDown() override {
        if (App)
            App->GetMainWindow()->Destroy();
    }

    static void Press(TSonavertDlgClient& player, int id) {
        static_cast<QPushButton*>(player.ControlWidget(id))->click();
    }

    RecordedBoxes Boxes;
    TempDir Dir;
    std::unique_ptr<TSonavertApp> App;
};

TEST_F(LyricsStripTest, ShowsTheLineBeingSungAndKeepsItPaused) {
    TSonavertDlgClient& player = StartPlayer({{"あい.mid", SungSong()}});
    // The audio thread held from its first block on; the song starts with the next one.
    auto meter = std::make_unique<RenderMeter>(FluidMciService::Instance().Engine(), 0);
    Press(player, TSonavertDlgClient::IdPlay);
    ASSERT_TRUE(player.Midi->IsOpen);
    const std::string caption = App->GetMainWindow()->GetCaption();
    Frames();
    EXPECT_TRUE(player.Display.ShowsLyric);
    EXPECT_EQ(player.Display.LyricSung, "");
    EXPECT_EQ(player.Display.LyricRest, QString::fromUtf8("あい")) << "the first line waits";
    Marked before = Look(player);
    EXPECT_EQ(before.Sung, 0);
    EXPECT_GT(before.DimmedAfter, 0);

    // Three quarters of a second in: あ sung, い not yet.
    ASSERT_TRUE(meter->Advance(Rate * 3 / 4));
    EXPECT_TRUE(WaitForSung(player, "あ"));
    EXPECT_EQ(player.Display.LyricSung, QString::fromUtf8("あ"));
    EXPECT_EQ(player.Display.LyricRest, QString::fromUtf8("い"));
    const Marked half = Look(player);
    EXPECT_GT(half.Sung, 0) << "the sung part in the text colour";
    EXPECT_GT(half.DimmedAfter, 0) << "the rest dimmed, after it";
    EXPECT_EQ(App->GetMainWindow()->GetCaption(), caption) << "the caption keeps the title";
    EXPECT_EQ(std::string(player.Display.Text), "\xE3\x81\x82\xE3\x81\x84")
        << "the title kept for when the words are done";

    // Paused, a quarter of a second of sound later, the line stays.
    Press(player, TSonavertDlgClient::IdPause);
    ASSERT_TRUE(meter->Advance(Rate / 4));
    Frames();
    EXPECT_EQ(player.Display.LyricSung, QString::fromUtf8("あ"));
    EXPECT_EQ(player.Display.LyricRest, QString::fromUtf8("い"));
    EXPECT_TRUE(player.Display.ShowsLyric);

    // Resumed, it goes on to the next line: 1.6 seconds into the song, う sung.
    Press(player, TSonavertDlgClient::IdPause);
    ASSERT_TRUE(meter->Advance(Rate * 85 / 100));
    EXPECT_TRUE(WaitForSung(player, "う"));
    EXPECT_EQ(player.Display.LyricSung, QString::fromUtf8("う"));
    EXPECT_EQ(player.Display.LyricRest, QString::fromUtf8("た"));
}

TEST_F(LyricsStripTest, AfterAMoveTheLineIsTheOneAtTheNewPlacePlayingOrPaused) {
    TSonavertDlgClient& player = StartPlayer({{"あい.mid", SungSong()}});
    auto meter = std::make_unique<RenderMeter>(FluidMciService::Instance().Engine(), 0);
    Press(player, TSonavertDlgClient::IdPlay);
    ASSERT_TRUE(player.Midi->IsOpen);
    ASSERT_TRUE(meter->Advance(Rate * 3 / 4));
    EXPECT_TRUE(WaitForSung(player, "あ"));
    // On into the second line: う at once, without い passing on the way.
    ASSERT_TRUE(player.SeekTo(1'600'000));
    EXPECT_EQ(player.Display.LyricSung, QString::fromUtf8("う"));
    EXPECT_EQ(player.Display.LyricRest, QString::fromUtf8("た"));
    ASSERT_TRUE(meter->Advance(256));
    Frames();
    EXPECT_EQ(player.Display.LyricSung, QString::fromUtf8("う"));
    // Paused, and moved back into the first line, then to the start.
    Press(player, TSonavertDlgClient::IdPause);
    ASSERT_TRUE(player.SeekTo(600'000));
    Frames();
    EXPECT_EQ(player.Display.LyricSung, QString::fromUtf8("あ"));
    EXPECT_EQ(player.Display.LyricRest, QString::fromUtf8("い"));
    ASSERT_TRUE(player.SeekTo(0));
    Frames();
    EXPECT_EQ(player.Display.LyricSung, "");
    EXPECT_EQ(player.Display.LyricRest, QString::fromUtf8("あい")) << "the first line waits";
    EXPECT_TRUE(player.Midi->IsPaused);
    // Resumed, it follows the song from there.
    Press(player, TSonavertDlgClient::IdPause);
    ASSERT_TRUE(meter->Advance(Rate * 3 / 4));
    EXPECT_TRUE(WaitForSung(player, "あ"));
}

TEST_F(LyricsStripTest, WithTheSettingOffOrNoWordsTheStripShowsTheTitle) {
    Smf::Track plain;
    plain.Meta(0, 0x03, "Plain").NoteOn(0, 0, 60).NoteOff(1920, 0, 60).End();
    TSonavertDlgClient& player =
        StartPlayer({{"あい.mid", SungSong()}, {"plain.mid", Smf::File({plain})}});
    // Held: the song never ends by itself here.
    RenderMeter meter(FluidMciService::Instance().Engine(), 0);
    Press(player, TSonavertDlgClient::IdPlay);
    Frames();
    ASSERT_TRUE(player.Display.ShowsLyric);

    App->ChangeDisplayLyrics(false);
    Frames();
    EXPECT_FALSE(player.Display.ShowsLyric);
    EXPECT_EQ(std::string(player.Display.Text), "\xE3\x81\x82\xE3\x81\x84");
    App->ChangeDisplayLyrics(true);
    Frames();
    EXPECT_TRUE(player.Display.ShowsLyric);

    Press(player, TSonavertDlgClient::IdNext);
    Frames();
    ASSERT_TRUE(player.Midi->IsOpen);
    EXPECT_FALSE(player.Display.ShowsLyric) << "a song without words";
    EXPECT_EQ(std::string(player.Display.Text), "Plain");

    Press(player, TSonavertDlgClient::IdStop);
    Frames();
    EXPECT_FALSE(player.Display.ShowsLyric);
}

} // namespace
