// The property sheet of the window layer, with pages that record what reaches them: pages
// made on their first showing, Apply to the pages shown, a page that keeps the sheet open,
// Cancel, Close and the close box.
#include "platform/window/t_property_page.h"
#include "platform/window/t_property_sheet.h"
#include "sheet_driver.h"

#include <QKeyEvent>
#include <string>
#include <vector>

namespace {

// The pages of a test share one log held by reference, so it records the order of calls across
// pages as well as within one. The log must outlive the pages.
class RecordingPage : public TPropertyPage {
public:
    RecordingPage(TPropertySheet* sheet, int resourceId, const char* title, std::string name,
                  std::vector<std::string>& log)
        : TPropertyPage(sheet, resourceId, title), Name(std::move(name)), Log(log) {}

    void SetupWindow() override {
        TPropertyPage::SetupWindow();
        Log.push_back(Name + " setup");
    }
    int Apply() override {
        // The entry is made before the base class runs, so an attempt to apply is recorded even
        // when the page then refuses to close.
        Log.push_back(Name + " apply");
        return TPropertyPage::Apply();
    }
    // Refuse is read at the moment of the call, so a script can lift the refusal while the sheet
    // is still open.
    bool CanClose() override { return !Refuse; }

    bool Refuse = false;

private:
    std::string Name;
    std::vector<std::string>& Log;
};

class PropertySheetTest : public testing::Test {
protected:
    int Run(const std::function<void(SheetDriver&)>& script) {
        int result = 0;
        // Execute returns when the sheet closes, so the script has to run while it is open and
        // must close it. The start value 0 is neither IDOK nor IDCANCEL and cannot pass for an
        // answer.
        WithSheet([&] { result = Sheet.Execute(); }, script);
        return result;
    }

    using Log = std::vector<std::string>;
    // Order matters among these members. The log and the sheet are built before the pages that
    // refer to them and, as members are destroyed in reverse, outlive them. The pages' own order
    // sets the tabs: A is tab 0, B tab 1 and C tab 2, whatever their resource ids 2, 4 and 3.
    Log Calls;
    TPropertySheet Sheet{nullptr, "設定"};
    RecordingPage A{&Sheet, 2, "表示設定", "a", Calls};
    RecordingPage B{&Sheet, 4, nullptr, "b", Calls};
    RecordingPage C{&Sheet, 3, "バージョン情報", "c", Calls};
};

TEST_F(PropertySheetTest, TabsAreCaptionedAndEachPageIsMadeWhenItsTabIsFirstShown) {
    const int result = Run([&](SheetDriver& sheet) {
        EXPECT_EQ(sheet.Window()->windowTitle(), "設定");
        ASSERT_EQ(sheet.Tabs()->count(), 3);
        // B was given no caption: its tab shows its template's own.
        EXPECT_EQ(sheet.Tabs()->tabText(0), "表示設定");
        EXPECT_EQ(sheet.Tabs()->tabText(1), "演奏設定");
        EXPECT_EQ(sheet.Tabs()->tabText(2), "バージョン情報");
        EXPECT_EQ(sheet.Ok()->text(), "OK");
        EXPECT_EQ(sheet.Cancel()->text(), "キャンセル");
        EXPECT_EQ(sheet.Apply()->text(), "適用(&A)");
        EXPECT_TRUE(sheet.Ok()->isDefault());
        EXPECT_FALSE(sheet.Apply()->isEnabled());
        EXPECT_EQ(sheet.Current(), 0);
        EXPECT_EQ(Calls, Log{"a setup"});
        // A page not yet shown has no window, so the driver returns null for it.
        EXPECT_EQ(sheet.Page(1), nullptr);
        EXPECT_EQ(sheet.Page(2), nullptr);
        sheet.Select(2);
        // Going back and forth would add a second "c setup" to the log if a page were set up on
        // every showing.
        sheet.Select(0);
        sheet.Select(2);
        EXPECT_EQ(Calls, (Log{"a setup", "c setup"})) << "set up once, on the first showing";
        EXPECT_NE(sheet.Page(2), nullptr);
        EXPECT_EQ(sheet.Page(1), nullptr);
        EXPECT_FALSE(sheet.Apply()->isEnabled()) << "showing a page is no change";
        sheet.Cancel()->click();
        EXPECT_FALSE(sheet.IsOpen());
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Calls, (Log{"a setup", "c setup"})) << "Cancel applies nothing";
}

TEST_F(PropertySheetTest, ApplyReachesEveryShownPageInTabOrderAndOkClosesAfterIt) {
    const int result = Run([&](SheetDriver& sheet) {
        sheet.Select(2);
        sheet.Select(0);
        // The pages are plain recorders without controls of their own to click, so the change is
        // reported to the sheet by hand.
        Sheet.PageChanged(&C);
        EXPECT_TRUE(sheet.Apply()->isEnabled());
        // Clears the setup entries, so that the comparison below sees just what Apply causes.
        Calls.clear();
        sheet.Apply()->click();
        EXPECT_EQ(Calls, (Log{"a apply", "c apply"})) << "B was never shown";
        EXPECT_TRUE(sheet.IsOpen());
        EXPECT_FALSE(sheet.Apply()->isEnabled()) << "nothing left to apply";
        Calls.clear();
        sheet.Ok()->click();
        EXPECT_EQ(Calls, (Log{"a apply", "c apply"})) << "OK applies, changed or not";
        EXPECT_FALSE(sheet.IsOpen());
    });
    EXPECT_EQ(result, IDOK);
}

TEST_F(PropertySheetTest, APageThatMayNotCloseKeepsTheSheetOpenOnItsTab) {
    B.Refuse = true;
    const int result = Run([&](SheetDriver& sheet) {
        sheet.Select(1);
        // With C selected as well, all three pages have been shown. The missing "c apply" below is
        // then due to B's refusal and not to C being skipped as unseen. It also leaves tab 2 in
        // front, so finding tab 1 current proves that the sheet moved there.
        sheet.Select(2);
        Sheet.PageChanged(&B);
        Calls.clear();
        sheet.Ok()->click();
        EXPECT_TRUE(sheet.IsOpen());
        EXPECT_EQ(sheet.Current(), 1);
        EXPECT_EQ(Calls, (Log{"a apply", "b apply"})) << "the pages after it are not applied";
        EXPECT_TRUE(sheet.Apply()->isEnabled()) << "its change is still to be applied";
        // The same sheet must still be usable after a refusal: once B allows it, a second OK
        // closes it with IDOK.
        B.Refuse = false;
        sheet.Ok()->click();
        EXPECT_FALSE(sheet.IsOpen());
    });
    EXPECT_EQ(result, IDOK);
}

TEST_F(PropertySheetTest, CancelToCloseRelabelsCancelWhichThenClosesWithoutApplying) {
    const int result = Run([&](SheetDriver& sheet) {
        Sheet.CancelToClose();
        EXPECT_EQ(sheet.Cancel()->text(), "閉じる");
        // Clearing the log removes the setup of the first page, so an empty log at the end means
        // that closing applied nothing.
        Calls.clear();
        sheet.Cancel()->click();
        EXPECT_FALSE(sheet.IsOpen());
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(Calls.empty());
}

TEST_F(PropertySheetTest, EscapeAndTheCloseBoxCancel) {
    const std::vector<std::function<void(QDialog*)>> ways = {
        [](QDialog* dialog) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(dialog, &escape);
        },
        [](QDialog* dialog) { dialog->close(); },
    };
    // Both ways run on the same sheet object. The log is cleared for each and again holds "a
    // setup", so a page is set up anew for every Execute.
    for (std::size_t way = 0; way < ways.size(); ++way) {
        Calls.clear();
        const int result = Run([&](SheetDriver& sheet) {
            // A change is pending in both runs, which makes the absence of "a apply" meaningful.
            Sheet.PageChanged(&A);
            ways[way](sheet.Window());
            EXPECT_FALSE(sheet.IsOpen()) << way;
        });
        EXPECT_EQ(result, IDCANCEL) << way;
        EXPECT_EQ(Calls, Log{"a setup"}) << way;
    }
}

TEST_F(PropertySheetTest, EveryTabHoldsTheLargestPage) {
    Run([&](SheetDriver& sheet) {
        // 250 x 128 dialog units (the widest and the tallest page) at 1.5 pixels each way.
        for (int tab = 0; tab < 3; ++tab)
            EXPECT_EQ(sheet.Tabs()->widget(tab)->size(), QSize(375, 192)) << tab;
        // The tab area is 250 x 1.5 = 375 wide and 128 x 1.5 = 192 high. This page is as wide but
        // only 179 high, so it keeps its own size at the top left and is not stretched.
        EXPECT_EQ(sheet.Page(0)->size(), QSize(375, 179));
        EXPECT_EQ(sheet.Page(0)->pos(), QPoint(0, 0));
        sheet.Cancel()->click();
    });
}

TEST(PropertySheetStart, TheSheetOpensOnItsStartPage) {
    std::vector<std::string> calls;
    // The last argument is the index of the start tab, counted in the order the pages are built.
    // Here b comes third, so index 2 is b, although its resource id is 4.
    TPropertySheet sheet(nullptr, "x", 2);
    RecordingPage a(&sheet, 2, nullptr, "a", calls);
    RecordingPage c(&sheet, 3, nullptr, "c", calls);
    RecordingPage b(&sheet, 4, nullptr, "b", calls);
    WithSheet([&] { sheet.Execute(); },
              [&](SheetDriver& driver) {
                  EXPECT_EQ(driver.Current(), 2);
                  // The log holds b alone: the first tab is not set up on the way to the start
                  // page.
                  EXPECT_EQ(calls, std::vector<std::string>{"b setup"});
                  driver.Cancel()->click();
              });
}

} // namespace
