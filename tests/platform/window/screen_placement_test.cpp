// Bringing a window whose stored position is off the screens back onto the nearest one.
#include "platform/window/screen_placement.h"

#include <gtest/gtest.h>

namespace {

// Placed is only the new top left corner: a window is moved, never resized. Areas are the usable
// parts of the screens, in desktop coordinates that may be negative.
struct PlaceCase {
    const char* Name;
    QRect Window;
    QList<QRect> Areas;
    QPoint Placed;
};

class ScreenPlacement : public testing::TestWithParam<PlaceCase> {};

TEST_P(ScreenPlacement, PutsTheWindowWhollyOnOneScreen) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(PlaceOnScreens(c.Window, c.Areas), c.Placed);
}

const QRect Laptop{0, 0, 1366, 768};
// The laptop's screen less a 32-pixel panel along its top.
const QRect LaptopBelowPanel{0, 32, 1366, 736};
// A larger monitor left of the laptop, its top lower.
const QRect LeftMonitor{-1920, 100, 1920, 1080};

// On the laptop a 470 by 80 window can start no further than 1366 - 470 = 896 and 768 - 80 = 688.
// Across two screens the larger overlap wins: from x = -100, 100 columns lie left and 370 right,
// so it moves to 0; from -400 it is 400 against 70, so it moves to -470. Below the left monitor, y
// becomes 100 + 1080 - 80 = 1100. A window too large for the screen is put at its top left corner.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenPlacement,
    testing::Values(
        PlaceCase{"InsideStaysPut", {300, 200, 470, 80}, {Laptop}, {300, 200}},
        PlaceCase{"ExactlyFillingTheCornerStays", {896, 688, 470, 80}, {Laptop}, {896, 688}},
        PlaceCase{"FarRightAndBelow", {3000, 2000, 470, 80}, {Laptop}, {896, 688}},
        PlaceCase{"FarLeftAndBelow", {-50000, 99999, 470, 80}, {Laptop}, {0, 688}},
        PlaceCase{"PartlyOverTheRightEdge", {1200, 300, 470, 80}, {Laptop}, {896, 300}},
        PlaceCase{"AboveTheTopIsBroughtDown", {100, -40, 470, 80}, {Laptop}, {100, 0}},
        PlaceCase{"UnderThePanel", {100, 10, 470, 80}, {LaptopBelowPanel}, {100, 32}},
        PlaceCase{"TheUnpluggedMonitorsPlace", {-1500, 500, 470, 80}, {Laptop}, {0, 500}},
        PlaceCase{"OnTheOtherMonitor", {-1500, 500, 470, 80}, {Laptop, LeftMonitor}, {-1500, 500}},
        PlaceCase{"AcrossTwoGoesToTheOneItCoversMost",
                  {-100, 300, 470, 80},
                  {Laptop, LeftMonitor},
                  {0, 300}},
        PlaceCase{"AcrossTwoMostlyLeft", {-400, 300, 470, 80}, {Laptop, LeftMonitor}, {-470, 300}},
        PlaceCase{
            "NearestWhenOnNone", {-1000, 2000, 470, 80}, {Laptop, LeftMonitor}, {-1000, 1100}},
        PlaceCase{"LargerThanTheScreen", {50, 50, 2000, 1000}, {Laptop}, {0, 0}},
        PlaceCase{"NoScreensLeaveItAlone", {3000, 2000, 470, 80}, {}, {3000, 2000}}),
    [](const auto& test) { return std::string(test.param.Name); });

} // namespace
