// A second start's request reaches the running player, which comes forward.
#include "app/program_entry.h"
#include "app/t_sdi_dec_frame.h"
#include "app/t_sonavert_app.h"
#include "platform/window/single_instance.h"
#include "recorded_boxes.h"

#include <QCoreApplication>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(SingleInstance, ASecondStartRestoresAMinimisedPlayer) {
    RecordedBoxes boxes;
    TSDIDecFrame::ClientMaker = nullptr; // the frame alone is enough here
    TSonavertApp app;
    app.InitMainWindow();
    ASSERT_TRUE(app.GetMainWindow()->Create());
    app.GetMainWindow()->ShowWindow(SW_SHOWMINIMIZED);
    ASSERT_TRUE(app.GetMainWindow()->IsIconic());

    SingleInstance running(QStringLiteral("SonavertTest"));
    ASSERT_TRUE(running.Listen([&app] { ComeForward(app); }));
    SingleInstance second(QStringLiteral("SonavertTest"));
    std::atomic<bool> done = false;
    bool found = false;
    std::thread start([&] {
        found = second.BringRunningForward();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    start.join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(found);
    EXPECT_FALSE(app.GetMainWindow()->IsIconic());
    EXPECT_TRUE(app.GetMainWindow()->GetHandle()->isVisible());
    app.GetMainWindow()->Destroy();
}

TEST(SingleInstance, NobodyListeningMeansThisIsTheFirst) {
    SingleInstance alone(QStringLiteral("SonavertNobody"));
    EXPECT_FALSE(alone.AnyRunning());
    EXPECT_FALSE(alone.BringRunningForward());
    ASSERT_TRUE(alone.Listen([] {}));
    SingleInstance other(QStringLiteral("SonavertNobody"));
    EXPECT_FALSE(other.Listen([] {})) << "the name is taken";
}

} // namespace
