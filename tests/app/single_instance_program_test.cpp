// The real program in processes of its own (offscreen): a player killed outright does not
// stand in the way of the next, and many starts at once end with one player.
#include "app/t_sdi_dec_frame.h"
#include "platform/window/single_instance.h"
#include "wait_until.h"

#include <QProcess>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

class Starts : public testing::Test {
protected:
    void SetUp() override {
        Env = QProcessEnvironment::systemEnvironment();
        Env.insert("QT_QPA_PLATFORM", "offscreen");
        // A leak report as the program ends would change its exit code, which the tests compare.
        Env.insert("ASAN_OPTIONS", "detect_leaks=0");
    }

    // Players still run here when an ASSERT has ended a test early. Each is killed and waited for
    // before its QProcess is destroyed.
    void TearDown() override {
        for (auto& process : Players) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    QProcess& Launch() {
        // The reference is to the QProcess itself, not to the vector's slot, so it stays valid
        // when later launches make the vector grow.
        auto& process = *Players.emplace_back(std::make_unique<QProcess>());
        process.setProcessEnvironment(Env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(SONAVERT_BINARY), {});
        EXPECT_TRUE(process.waitForStarted());
        return process;
    }

    // Waits until process can be found by a second start.
    void WaitUntilListening(QProcess& process) {
        // Also stops when the process ends, so a player that dies early fails at once instead of
        // after 20 seconds. The ASSERTs below leave only this helper; the calling test goes on.
        PollUntil([&] { return Probe.AnyRunning() || process.state() != QProcess::Running; }, 20000,
                  20);
        ASSERT_EQ(process.state(), QProcess::Running);
        ASSERT_TRUE(Probe.AnyRunning());
    }

    QProcessEnvironment Env;
    std::vector<std::unique_ptr<QProcess>> Players;
    // Uses the program's own channel name, so it sees the launched players. It never calls Listen
    // and so never takes the name from them.
    SingleInstance Probe{QString::fromLatin1(TSDIDecFrame::ClassName)};
};

TEST_F(Starts, APlayerKilledOutrightDoesNotBlockTheNext) {
    QProcess& killed = Launch();
    WaitUntilListening(killed);
    ::kill(static_cast<pid_t>(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(10000));
    ASSERT_TRUE(std::filesystem::exists(Probe.SocketPath())) << "its socket is left behind";
    EXPECT_FALSE(Probe.AnyRunning());

    QProcess& next = Launch();
    WaitUntilListening(next);
    QProcess& third = Launch();
    ASSERT_TRUE(third.waitForFinished(10000));
    // 255 is how a start ends when it finds a player; one that ran and was asked to end gives 0.
    EXPECT_EQ(third.exitCode(), 255) << "brought the new player forward";
    EXPECT_EQ(next.state(), QProcess::Running);
    next.terminate();
    ASSERT_TRUE(next.waitForFinished(10000));
    EXPECT_EQ(next.exitCode(), 0);
    EXPECT_FALSE(std::filesystem::exists(Probe.SocketPath())) << "a player that ends cleans up";
}

TEST_F(Starts, TwentyAtOnceEndWithOnePlayer) {
    constexpr int Count = 20;
    for (int i = 0; i < Count; ++i)
        Launch();
    // All but one end; the one left is the player the others found.
    int running = Count;
    PollUntil(
        [&] {
            running = 0;
            for (auto& process : Players) {
                // A zero wait lets QProcess notice that its child has ended; no event loop runs
                // here to do so, and state() would stay at Running.
                process->waitForFinished(0);
                running += process->state() != QProcess::NotRunning;
            }
            // Zero also ends the polling, so that losing every player fails at the ASSERT below
            // without waiting out the minute.
            return running <= 1;
        },
        60000, 20);
    ASSERT_EQ(running, 1);
    for (auto& process : Players) {
        if (process->state() == QProcess::NotRunning) {
            EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process->exitCode(), 255);
        }
    }
    EXPECT_TRUE(Probe.AnyRunning());
    for (auto& process : Players) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            ASSERT_TRUE(process->waitForFinished(10000));
            EXPECT_EQ(process->exitCode(), 0);
        }
    }
}

} // namespace
