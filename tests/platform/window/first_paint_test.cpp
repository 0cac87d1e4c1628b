// Work put off until the first window is on the screen: after its first paint, once, or after
// a while should nothing be painted; never when its owner is gone.
#include "platform/window/first_paint.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Records the paints of one widget into the same list as the work's runs.
class PaintLog : public QObject {
public:
    explicit PaintLog(std::vector<const char*>& log) : Log(log) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            Log.push_back("paint");
        return false;
    }

private:
    std::vector<const char*>& Log;
};

void RunEventsFor(std::chrono::milliseconds span) {
    Linger(static_cast<int>(span.count()), {.SliceMs = 10});
}

TEST(AfterFirstPaint, RunsOnceAfterTheFirstPaintOfAWindow) {
    std::vector<const char*> log;
    QObject context;
    QWidget window;
    window.resize(120, 40);
    PaintLog paints(log);
    window.installEventFilter(&paints);
    // Long enough that only the paint can start it here.
    AfterFirstPaint(
        &context, [&log] { log.push_back("run"); }, 60s);
    EXPECT_TRUE(log.empty());
    window.show();
    RunEventsFor(300ms);
    window.update();
    window.repaint();
    RunEventsFor(100ms);
    ASSERT_GE(log.size(), 2u);
    EXPECT_STREQ(log.front(), "paint");
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string_view("run")), 1);
    EXPECT_STREQ(log.at(1), "run");
}

TEST(AfterFirstPaint, RunsAfterTheLatestTimeWhenNothingIsPainted) {
    int runs = 0;
    QObject context;
    QElapsedTimer clock;
    clock.start();
    AfterFirstPaint(
        &context, [&runs] { ++runs; }, 100ms);
    RunEventsFor(50ms);
    EXPECT_EQ(runs, 0);
    RunEventsFor(200ms);
    EXPECT_EQ(runs, 1);
    // A paint that comes later starts nothing more.
    QWidget window;
    window.show();
    RunEventsFor(200ms);
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstPaint, RunsNothingWhenItsContextIsGone) {
    int runs = 0;
    auto context = std::make_unique<QObject>();
    AfterFirstPaint(
        context.get(), [&runs] { ++runs; }, 50ms);
    context.reset();
    QWidget window;
    window.show();
    RunEventsFor(200ms);
    EXPECT_EQ(runs, 0);
}

} // namespace
