// The display settings page through the real sheet: working copies, the sample, the colour
// dialog, the display-mode bits and what Apply hands to the strip.
#include "res/texts.h"
#include "settings_fixture.h"

namespace {

// Short names for the page's control numbers, which the sheet driver uses to find the sample, the
// buttons and the boxes.
constexpr int Sample = TDisplaySetting::IdSample;
constexpr int BkButton = TDisplaySetting::IdBkColor;
constexpr int TextButton = TDisplaySetting::IdTextColor;
constexpr int TitleBox = TDisplaySetting::IdTitleBox;
constexpr int FileNameBox = TDisplaySetting::IdFileNameBox;
constexpr int LyricsBox = TDisplaySetting::IdLyricsBox;

const TColor Red(255, 0, 0);
const TColor Blue(0, 0, 255);
const TColor Green(0, 160, 0);

// Each test runs the real player and then the real settings sheet. What it checks moves from the
// page's working copies to App and the strip, and from there to the store.
class DisplaySettingTest : public SettingsTest {
protected:
    // A player whose strip shows the first song in these settings.
    void StartPlaying(TColor bk, TColor text, std::uint32_t mode) {
        // Stored before Start, because the player takes its settings from the store as it starts.
        StoreNumber("BkColor", bk.GetValue());
        StoreNumber("TextColor", text.GetValue());
        StoreNumber("DisplayMode", mode);
        MakeList(2);
        Start();
        // The strip names a song only once one has been played, so the first of the two is started
        // here.
        Press(TSonavertDlgClient::IdPlay);
    }
};

TEST_F(DisplaySettingTest, CancelAtOnceChangesNothing) {
    // Mode 3 is 1 for the title plus 2 for the file name, so both boxes start checked and the
    // strip shows both parts.
    StartPlaying(TColor(0x123456), TColor(0x00FF00), 3);
    ASSERT_EQ(DisplayText(), "Song 0 / song0.mid");
    // The function runs while the sheet is open and has to close it itself, here by Cancel.
    Settings([&](SheetDriver& sheet) {
        EXPECT_EQ(sheet.Current(), DisplayTab);
        EXPECT_TRUE(sheet.Box(DisplayTab, TitleBox)->isChecked());
        EXPECT_TRUE(sheet.Box(DisplayTab, FileNameBox)->isChecked());
        EXPECT_FALSE(sheet.Apply()->isEnabled());
        sheet.Cancel()->click();
    });
    EXPECT_EQ(App->BkColor, TColor(0x123456));
    EXPECT_EQ(App->TextColor, TColor(0x00FF00));
    EXPECT_EQ(App->DisplayMode, 3u);
    EXPECT_EQ(Player().Display.BkColor, TColor(0x123456));
    EXPECT_EQ(Player().Display.TextColor, TColor(0x00FF00));
    EXPECT_EQ(DisplayText(), "Song 0 / song0.mid");
    // No colour dialog may have come up just because the page was opened.
    EXPECT_TRUE(Colors.Shown.empty());
}

TEST_F(DisplaySettingTest, ColoursAppliedStayAfterCloseOnTheStripAndInTheSettings) {
    StartPlaying(TColor(0x123456), TColor(0x00FF00), 1);
    // One answer for each dialog, in order: red goes to the background and blue to the text.
    Colors.Answers = {Red, Blue};
    Settings([&](SheetDriver& sheet) {
        sheet.Click(DisplayTab, BkButton);
        EXPECT_TRUE(sheet.Apply()->isEnabled());
        EXPECT_EQ(SampleBackground(sheet), Red.ToQColor()) << "the sample shows the new colour";
        EXPECT_EQ(App->BkColor, TColor(0x123456)) << "nothing is handed over before Apply";
        EXPECT_EQ(Player().Display.BkColor, TColor(0x123456));
        sheet.Click(DisplayTab, TextButton);
        // Both colours are handed over together while the sheet stays open, so App and the strip
        // can be checked before it closes.
        sheet.Apply()->click();
        EXPECT_EQ(App->BkColor, Red);
        EXPECT_EQ(App->TextColor, Blue);
        EXPECT_EQ(Player().Display.BkColor, Red);
        EXPECT_EQ(Player().Display.TextColor, Blue);
        EXPECT_EQ(DisplayText(), "Song 0");
        // Once applied there is nothing left to cancel, and the button now reads "close".
        EXPECT_EQ(sheet.Cancel()->text(), "閉じる");
        EXPECT_TRUE(sheet.IsOpen());
        // The same button that cancels must not take back what has been applied.
        sheet.Cancel()->click();
    });
    EXPECT_EQ(App->BkColor, Red);
    EXPECT_EQ(App->TextColor, Blue);
    EXPECT_EQ(Player().Display.BkColor, Red);
    // The strip is painted in them, margins included.
    const QImage strip = Player().Display.GetHandle()->grab().toImage();
    // A point close to the corner, outside the text, shows that the background reaches the edges.
    EXPECT_EQ(strip.pixelColor(3, 3), Red.ToQColor());
    // They reach the store when the player closes.
    App->CanClose();
    EXPECT_EQ(StoredNumber("BkColor"), Red.GetValue());
    EXPECT_EQ(StoredNumber("TextColor"), Blue.GetValue());
}

TEST_F(DisplaySettingTest, TheColourDialogOpensOnTheWorkingColourWithSixteenBlackCustomColours) {
    StartPlaying(TColor(0x123456), TColor(0x00FF00), 1);
    Colors.UserCustomColor = TColor(0xFFFFFF); // defined by the user in every dialog
    // Cancelled, then the colour that is already the working one: neither is a change.
    Colors.Answers = {std::nullopt, TColor(0x123456), Green, std::nullopt};
    // The four answers in turn: cancelled, the same colour again, green, cancelled. Only the third
    // changes anything, so Apply stays off for two clicks and comes on after it.
    Settings([&](SheetDriver& sheet) {
        sheet.Click(DisplayTab, BkButton);
        sheet.Click(DisplayTab, BkButton);
        EXPECT_FALSE(sheet.Apply()->isEnabled());
        EXPECT_EQ(SampleBackground(sheet), TColor(0x123456).ToQColor());
        sheet.Click(DisplayTab, BkButton);
        EXPECT_TRUE(sheet.Apply()->isEnabled());
        sheet.Click(DisplayTab, TextButton);
        ASSERT_EQ(Colors.Shown.size(), 4u);
        // The first three dialogs open on the old background, as nothing had changed it by then;
        // the fourth is the text button's.
        const TColor opened[] = {TColor(0x123456), TColor(0x123456), TColor(0x123456), 0x00FF00};
        for (std::size_t i = 0; i < Colors.Shown.size(); ++i) {
            const ChooseColorRequest& asked = Colors.Shown[i];
            EXPECT_EQ(asked.Color, opened[i]) << i;
            EXPECT_EQ(asked.Flags, CC_RGBINIT) << i;
            EXPECT_EQ(asked.Owner, sheet.Page(DisplayTab)) << i;
            // The user defines a white one in each dialog, yet the next one starts from black
            // again: custom colours are not carried over.
            for (TColor custom : asked.CustColors)
                EXPECT_EQ(custom, TColor(0)) << i;
        }
        sheet.Click(DisplayTab, BkButton);
        // Green was chosen but not applied, so App still holds the old colour. Opening on green
        // proves that the page keeps its own copy.
        EXPECT_EQ(Colors.Shown.back().Color, Green) << "the working colour, not the stored one";
        sheet.Cancel()->click();
    });
    // Cancel throws the green away.
    EXPECT_EQ(App->BkColor, TColor(0x123456));
}

TEST_F(DisplaySettingTest, TheSampleFollowsTheBoxes) {
    StartPlaying(TColor(0x8080), TColor(0), 1);
    // One click and what the page must show after it. The clicks add up within one opening, so a
    // row depends on those before it.
    struct Step {
        int Click; // 0: as the page opens
        const char* Sample;
        bool Title, FileName;
    };
    // Counting 1 for the title and 2 for the file name, the mode goes 1, 3, 2, 0, 1. At 0 there is
    // no part to show and the version text takes their place.
    const Step steps[] = {
        {0, "曲のタイトル", true, false},
        {FileNameBox, "曲のタイトル / FileName.mid", true, true},
        {TitleBox, "FileName.mid", false, true},
        {FileNameBox, Texts::VersionText, false, false},
        {TitleBox, "曲のタイトル", true, false},
    };
    Settings([&](SheetDriver& sheet) {
        EXPECT_EQ(sheet.Text(DisplayTab, Sample), "曲のタイトル");
        for (const Step& step : steps) {
            if (step.Click)
                sheet.Click(DisplayTab, step.Click);
            EXPECT_EQ(sheet.Text(DisplayTab, Sample), QString::fromUtf8(step.Sample));
            EXPECT_EQ(sheet.Box(DisplayTab, TitleBox)->isChecked(), step.Title) << step.Sample;
            EXPECT_EQ(sheet.Box(DisplayTab, FileNameBox)->isChecked(), step.FileName);
        }
        // The sample can be typed in; the next click on a box puts its text back.
        auto* edit = sheet.Control<QLineEdit>(DisplayTab, Sample);
        EXPECT_FALSE(edit->isReadOnly());
        EXPECT_EQ(edit->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        edit->setText("typed");
        // The last step left the mode at 1, so this click makes it 3. The sample is built anew
        // from the boxes and the typed text is lost.
        sheet.Click(DisplayTab, FileNameBox);
        EXPECT_EQ(sheet.Text(DisplayTab, Sample), "曲のタイトル / FileName.mid");
        EXPECT_TRUE(sheet.Apply()->isEnabled());
        sheet.Cancel()->click();
    });
    // Six clicks, a typed text and then Cancel: App's mode is still the first one.
    EXPECT_EQ(App->DisplayMode, 1u);
}

TEST_F(DisplaySettingTest, BitsBesidesTitleAndFileNameComeBackAsTheyWere) {
    // A mode set before the sheet opens, the boxes to click, and the mode that OK must hand back.
    struct Case {
        std::uint32_t Mode;
        std::vector<int> Clicks;
        std::uint32_t Applied;
    };
    // The two boxes own only the lowest two bits. 0x1D is 11101 in binary; clicking both clears
    // the 1 and sets the 2, giving 11110 = 0x1E. In the same way 0x40 becomes 0x42, and the upper
    // bits stay.
    const Case cases[] = {
        {0x1D, {}, 0x1D},
        {0x1D, {TitleBox, FileNameBox}, 0x1E},
        {0xFFFFFFFF, {TitleBox, FileNameBox}, 0xFFFFFFFC},
        {0x40, {FileNameBox}, 0x42},
    };
    MakeList(1);
    Start();
    for (const Case& c : cases) {
        // Set in App directly, since the page reads its mode from there each time it opens.
        App->DisplayMode = c.Mode;
        Settings([&](SheetDriver& sheet) {
            for (int id : c.Clicks)
                sheet.Click(DisplayTab, id);
            // OK is pressed even with no clicks, so an untouched page must not lose bits either.
            sheet.Ok()->click();
        });
        EXPECT_EQ(App->DisplayMode, c.Applied) << std::hex << c.Mode;
    }
}

TEST_F(DisplaySettingTest, ApplyComposesTheStripAnewByTheNewMode) {
    StartPlaying(TColor(0x8080), TColor(0), 3);
    ASSERT_EQ(DisplayText(), "Song 0 / song0.mid");
    struct Case {
        std::vector<int> Clicks;
        const char* Strip;
        std::uint32_t Mode;
    };
    // Each row starts from the mode the row before left: 3 with both boxes clicked is 0, then 2,
    // then 3, then 1.
    const Case cases[] = {
        {{TitleBox, FileNameBox}, Texts::VersionText, 0},
        {{FileNameBox}, "song0.mid", 2},
        {{TitleBox}, "Song 0 / song0.mid", 3},
        {{FileNameBox}, "Song 0", 1},
    };
    for (const Case& c : cases) {
        Settings([&](SheetDriver& sheet) {
            for (int id : c.Clicks)
                sheet.Click(DisplayTab, id);
            // With both parts off, the sample must already show the text that the strip gets after
            // OK.
            if (c.Mode == 0) {
                EXPECT_EQ(sheet.Text(DisplayTab, Sample), Texts::VersionText);
            }
            sheet.Ok()->click();
        });
        EXPECT_EQ(App->DisplayMode, c.Mode);
        // The song is not started again between the rows, so the strip must be written anew when
        // the mode is handed over.
        EXPECT_EQ(DisplayText(), c.Strip);
    }
    // The mode reaches the store at close.
    App->CanClose();
    EXPECT_EQ(StoredNumber("DisplayMode"), 1u);
}

// Changes everything, cancels and opens again: no working copy may survive from one opening to the
// next.
TEST_F(DisplaySettingTest, EachOpeningStartsFromTheCurrentSettings) {
    StartPlaying(TColor(0x123456), TColor(0x00FF00), 1);
    // Only the first dialog chooses a colour. Red is dropped with the Cancel that follows.
    Colors.Answers = {Red};
    Settings([&](SheetDriver& sheet) {
        sheet.Click(DisplayTab, BkButton);
        sheet.Click(DisplayTab, TitleBox);
        sheet.Click(DisplayTab, FileNameBox);
        sheet.Cancel()->click();
    });
    Settings([&](SheetDriver& sheet) {
        EXPECT_TRUE(sheet.Box(DisplayTab, TitleBox)->isChecked());
        EXPECT_FALSE(sheet.Box(DisplayTab, FileNameBox)->isChecked());
        EXPECT_EQ(sheet.Text(DisplayTab, Sample), "曲のタイトル");
        EXPECT_EQ(SampleBackground(sheet), TColor(0x123456).ToQColor());
        EXPECT_FALSE(sheet.Apply()->isEnabled());
        // A new sheet starts with "cancel" on the button, as nothing has been applied in it.
        EXPECT_EQ(sheet.Cancel()->text(), "キャンセル");
        sheet.Click(DisplayTab, BkButton);
        // The dialog too must open on the colour in App and not on the red that was dropped.
        EXPECT_EQ(Colors.Shown.back().Color, TColor(0x123456));
        sheet.Cancel()->click();
    });
    EXPECT_EQ(App->BkColor, TColor(0x123456));
    EXPECT_EQ(App->DisplayMode, 1u);
}

TEST_F(DisplaySettingTest, TheLyricsBoxIsOnUntilTurnedOffAndReachesTheStoreByOk) {
    StartPlaying(TColor(0x123456), TColor(0x00FF00), 1);
    // StartPlaying stores colours and mode but nothing about lyrics, so this is the default.
    EXPECT_TRUE(App->DisplayLyrics) << "on when the store holds nothing";
    Settings([&](SheetDriver& sheet) {
        EXPECT_EQ(sheet.Box(DisplayTab, LyricsBox)->text(), "歌詞を表示する(&L)");
        EXPECT_TRUE(sheet.Box(DisplayTab, LyricsBox)->isChecked());
        // The click counts as a change for Apply, though neither the sample nor App moves with it.
        sheet.Click(DisplayTab, LyricsBox);
        EXPECT_TRUE(sheet.Apply()->isEnabled());
        EXPECT_TRUE(App->DisplayLyrics) << "nothing is handed over before OK";
        EXPECT_EQ(sheet.Text(DisplayTab, Sample), "曲のタイトル") << "the sample is the title's";
        sheet.Cancel()->click();
    });
    EXPECT_TRUE(App->DisplayLyrics);
    // The second opening shows first that Cancel restored the box, and then takes the change
    // through with OK.
    Settings([&](SheetDriver& sheet) {
        EXPECT_TRUE(sheet.Box(DisplayTab, LyricsBox)->isChecked()) << "Cancel kept it";
        sheet.Click(DisplayTab, LyricsBox);
        sheet.Ok()->click();
    });
    EXPECT_FALSE(App->DisplayLyrics);
    // Turning the lyrics off must leave the title on the strip as it was.
    EXPECT_EQ(DisplayText(), "Song 0");
    App->CanClose();
    // The number is in the store only after CanClose; OK by itself changes App.
    EXPECT_EQ(StoredNumber("DisplayLyrics"), 0u);
}

TEST_F(DisplaySettingTest, TheLyricsBoxStartsOffWhenTheStoreSaysSo) {
    // Must come before StartPlaying, which starts the player and so reads the store.
    StoreNumber("DisplayLyrics", 0);
    StartPlaying(TColor(0x123456), TColor(0x00FF00), 1);
    EXPECT_FALSE(App->DisplayLyrics);
    Settings([&](SheetDriver& sheet) {
        EXPECT_FALSE(sheet.Box(DisplayTab, LyricsBox)->isChecked());
        sheet.Click(DisplayTab, LyricsBox);
        sheet.Ok()->click();
    });
    EXPECT_TRUE(App->DisplayLyrics);
    App->CanClose();
    // The way back from off to on: a stored 0 is replaced by 1, not merely left out.
    EXPECT_EQ(StoredNumber("DisplayLyrics"), 1u);
}

} // namespace
