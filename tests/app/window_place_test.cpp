// Where the real program puts its window on screens of given sizes, as Qt's offscreen
// platform is told them.
#include "window_place_fixture.h"

namespace {

struct OffscreenCase {
    const char* Name;
    QPoint Stored;
    QRect Screen; // where the window must end up wholly
    bool Kept;    // the stored position was on a screen already
};

class OffscreenPlace : public WindowPlace, public testing::WithParamInterface<OffscreenCase> {};

// Two screens side by side, the second smaller and lower, as Qt's offscreen platform is told.
TEST_P(OffscreenPlace, AWindowOffEveryScreenComesOntoTheNearest) {
    const OffscreenCase& c = GetParam();
    const QString config = QString::fromStdString(Dir.File("screens.json"));
    WriteBytes(config.toStdString(),
               R"({"windowFrameMargins": false, "screens": [
                   {"name": "left", "x": 0, "y": 0, "width": 1024, "height": 768},
                   {"name": "right", "x": 1024, "y": 200, "width": 800, "height": 600}]})");
    Env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
    StorePosition(c.Stored.x(), c.Stored.y());
    const QPoint written = RunAndClose();
    EXPECT_TRUE(c.Screen.contains(QRect(written, Window))) << written.x() << "," << written.y();
    if (c.Kept) {
        EXPECT_EQ(written, c.Stored);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OffscreenPlace,
    testing::Values(OffscreenCase{"OnTheLeftScreen", {300, 200}, {0, 0, 1024, 768}, true},
                    OffscreenCase{"OnTheRightScreen", {1100, 300}, {1024, 200, 800, 600}, true},
                    OffscreenCase{"FarOffToTheRight", {3000, 2000}, {1024, 200, 800, 600}, false},
                    OffscreenCase{"FarOffToTheLeft", {-50000, 99999}, {0, 0, 1024, 768}, false},
                    OffscreenCase{"HalfOverTheBottom", {300, 740}, {0, 0, 1024, 768}, false},
                    OffscreenCase{
                        "AcrossBothMostlyRight", {1000, 300}, {1024, 200, 800, 600}, false}),
    [](const auto& test) { return std::string(test.param.Name); });

// Decorations the window system tells once the window is up count too.
TEST_F(WindowPlace, TheDecorationsComeOntoTheScreenToo) {
    const QString config = QString::fromStdString(Dir.File("screens.json"));
    WriteBytes(config.toStdString(), R"({"windowFrameMargins": true, "screens": [
                   {"name": "one", "x": 0, "y": 0, "width": 1024, "height": 768}]})");
    Env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
    StorePosition(3000, 2000);
    const QPoint written = RunAndClose();
    // Qt's offscreen windows have a frame of 2 pixels all round.
    EXPECT_EQ(written, QPoint(1024 - 470 - 4, 768 - 56 - 4));
}

} // namespace
