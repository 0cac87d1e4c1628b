// The Setting button's sheet as a whole: over the player, its tabs and layouts, the about
// page, and the player going on while the sheet is open.
#include "platform/window/widget_text.h"
#include "res/texts.h"
#include "settings_fixture.h"

#include <QLabel>

namespace {

// Each test builds a list, starts the player and hands Settings a script, which runs inside the
// modal sheet's own event loop. The scripts reach pages and controls through SheetDriver by tab
// and numeric id, and each closes the sheet itself, because a sheet left open counts as a failure.
// A page's window is made when its tab is first shown, so a control on another tab can be looked
// up after Select has run. The last test relies on the player's code still working while that loop
// runs.
TEST_F(SettingsTest, TheSettingButtonOpensTheSheetModallyOverThePlayer) {
    MakeList(1);
    Start();
    Settings([&](SheetDriver& sheet) {
        EXPECT_EQ(sheet.Window()->windowTitle(), "設定");
        EXPECT_TRUE(sheet.Window()->isModal());
        EXPECT_EQ(sheet.Window()->parentWidget(), Frame().GetHandle());
        ASSERT_EQ(sheet.Tabs()->count(), 4);
        EXPECT_EQ(sheet.Tabs()->tabText(DisplayTab), "表示設定");
        EXPECT_EQ(sheet.Tabs()->tabText(PlayTab), "演奏設定");
        EXPECT_EQ(sheet.Tabs()->tabText(SoundTab), "音源設定");
        EXPECT_EQ(sheet.Tabs()->tabText(AboutTab), "バージョン情報");
        EXPECT_EQ(sheet.Current(), DisplayTab);
        // Page returns null while a tab's container has no child widget, which shows that opening
        // the sheet builds the display page and leaves the others unmade.
        EXPECT_EQ(sheet.Page(PlayTab), nullptr);
        EXPECT_EQ(sheet.Page(SoundTab), nullptr);
        EXPECT_EQ(sheet.Page(AboutTab), nullptr);
        sheet.Cancel()->click();
    });
    // Settings returns after the sheet's loop has ended, so Cancel must have left no modal window
    // behind.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SettingsTest, ThePagesControlsStandWhereTheirLayoutsPutThem) {
    MakeList(1);
    Start();
    using Display = TDisplaySetting;
    using Play = TPlaySetting;
    // Dialog units at 1.5 pixels each way.
    const struct {
        int Tab, Id;
        // In pixels relative to the control's parent, as geometry() reports it: {42, 90, 204, 18}
        // is 28, 60, 136 and 12 dialog units.
        QRect Place;
        const char* Text;
    } controls[] = {
        {DisplayTab, 106 /* the group box */, {24, 6, 318, 162}, "ディスプレイ"},
        {DisplayTab, Display::IdSample, {45, 30, 275, 18}, "曲のタイトル"},
        {DisplayTab, Display::IdBkColor, {60, 54, 90, 21}, "背景の色(&B)"},
        {DisplayTab, Display::IdTextColor, {216, 54, 90, 21}, "テキストの色(&T)"},
        {DisplayTab, Display::IdTitleBox, {42, 90, 204, 18}, "MIDIファイルタイトルを表示する(&D)"},
        {DisplayTab,
         Display::IdFileNameBox,
         {42, 114, 198, 18},
         "MIDIファイルネームを表示する(&N)"},
        {DisplayTab, Display::IdLyricsBox, {42, 138, 198, 18}, "歌詞を表示する(&L)"},
        {PlayTab, Play::IdReset, {12, 18, 156, 18}, "曲の間で音源リセット(&R)"},
        {PlayTab, Play::IdResetFileButton, {174, 17, 120, 21}, "リセットファイル(&F)..."},
        {PlayTab, Play::IdAutoStart, {12, 42, 186, 18}, "起動時に自動演奏する(&A)"},
        {PlayTab, Play::IdNoStop, {12, 68, 234, 18}, "演奏リスト編集時に演奏を停止しない(&S)"},
    };
    Settings([&](SheetDriver& sheet) {
        // The play page does not exist until its tab is shown; without this, Control would return
        // null for the first PlayTab row.
        sheet.Select(PlayTab);
        for (const auto& c : controls) {
            QWidget* control = sheet.Control(c.Tab, c.Id);
            // A failed ASSERT returns from the script alone; WithSheet then finds the sheet still
            // visible and rejects it, so the test ends.
            ASSERT_NE(control, nullptr) << c.Text;
            EXPECT_EQ(control->geometry(), c.Place) << c.Text;
            // The expected texts keep their & marks, so a changed access key fails here as well as
            // a changed caption.
            EXPECT_EQ(WidgetText(control), QString::fromUtf8(c.Text));
        }
        // Tab goes through the buttons and boxes; the sample is not a stop.
        EXPECT_EQ(sheet.Control(DisplayTab, TDisplaySetting::IdSample)->focusPolicy(),
                  Qt::ClickFocus);
        // Every caption fits its control.
        for (int tab : {DisplayTab, PlayTab}) {
            for (auto* button : sheet.Page(tab)->findChildren<QAbstractButton*>())
                EXPECT_GE(button->width(), button->sizeHint().width())
                    << button->text().toStdString();
        }
        sheet.Cancel()->click();
    });
}

TEST_F(SettingsTest, TheAboutPageShowsTheIconNameVersionRightsAndContact) {
    MakeList(1);
    Start();
    Settings([&](SheetDriver& sheet) {
        sheet.Select(AboutTab);
        QWidget* page = sheet.Page(AboutTab);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->size(), QSize(360, 180));
        QStringList texts;
        const QLabel* icon = nullptr;
        // The label with a pixmap is the icon; the others are collected in the order findChildren
        // gives them, on which the indices below depend.
        for (const QLabel* label : page->findChildren<QLabel*>()) {
            if (!label->pixmap().isNull())
                icon = label;
            else
                texts << label->text();
        }
        ASSERT_EQ(texts.size(), 4);
        EXPECT_EQ(texts[0], "Sonavert");
        EXPECT_EQ(texts[1], Texts::AboutVersion);
        EXPECT_FALSE(texts[2].isEmpty());
        EXPECT_FALSE(texts[3].isEmpty());
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->pos(), QPoint(167, 78));
        EXPECT_EQ(icon->pixmap().size(), QSize(32, 32));
        for (const QLabel* label : page->findChildren<QLabel*>()) {
            if (label != icon) {
                EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            }
        }
        EXPECT_FALSE(sheet.Apply()->isEnabled()) << "the about page changes nothing";
        sheet.Ok()->click();
    });
}

TEST_F(SettingsTest, ASongThatEndsWhileTheSheetIsOpenGoesOnToTheNext) {
    MakeList(2);
    Start();
    // The check in the script expects {1} and not {0, 1}, so the start seen here is not reported
    // again there.
    Press(TSonavertDlgClient::IdPlay);
    ASSERT_EQ(Started(), std::vector<int>{0});
    Settings([&](SheetDriver& sheet) {
        // Called from inside the sheet's loop, so the move to the next song has to happen without
        // waiting for the sheet to close.
        Notify();
        EXPECT_EQ(Started(), std::vector<int>{1});
        EXPECT_EQ(DisplayText(), "Song 1");
        sheet.Cancel()->click();
    });
}

} // namespace
