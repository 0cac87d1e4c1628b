// Where the real program puts its window under a virtual X server, and under a headless
// Wayland compositor with and without an X server beside it. Each server is started by the
// test in the test's own runtime folder. Not in the ThreadSanitizer build: there the player
// would run Qt's X11, Wayland and D-Bus threads, which ThreadSanitizer cannot see into.
#include "wait_until.h"
#include "window_place_fixture.h"

#include <QFile>
#include <atomic>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

// Under the sanitizers the player starts and ends several times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SanitizedBuild = true;
#else
constexpr bool SanitizedBuild = false;
#endif

// A display server the test starts and ends.
class Server {
public:
    ~Server() {
        if (Process.state() != QProcess::NotRunning) {
            Process.terminate();
            if (!Process.waitForFinished(5000)) {
                Process.kill();
                Process.waitForFinished();
            }
        }
    }

    // A virtual X server with one screen of the given size; answers its DISPLAY. The server
    // picks a number that no other server holds (also one whose lock file lies in another
    // mount namespace) and writes it once it answers.
    QString StartX(int width, int height) {
        Process.setProcessChannelMode(QProcess::SeparateChannels);
        Process.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!Process.waitForStarted(20000))
            return {};
        QElapsedTimer timer;
        timer.start();
        while (!Process.canReadLine() && timer.elapsed() < 20000 &&
               Process.state() == QProcess::Running)
            Process.waitForReadyRead(100);
        bool number = false;
        const int n = QString::fromLatin1(Process.readLine()).trimmed().toInt(&number);
        return number ? QStringLiteral(":%1").arg(n) : QString();
    }

    // A headless Wayland compositor; answers its WAYLAND_DISPLAY.
    QString StartWayland(int width, int height) {
        const QString socket = QStringLiteral("sonavert-test-wayland");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        Process.setProcessEnvironment(env);
        Process.start(QStringLiteral("weston"),
                      {QStringLiteral("--backend=headless-backend.so"),
                       QStringLiteral("--socket=") + socket, QStringLiteral("--idle-time=0"),
                       QStringLiteral("--width=%1").arg(width),
                       QStringLiteral("--height=%1").arg(height)});
        return WaitFor(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/" + socket) ? socket : QString();
    }

private:
    // Until path is there, or the server has ended without making it.
    bool WaitFor(const QString& path) {
        PollUntil(
            [&] {
                return QFile::exists(path) ||
                       (Process.state() == QProcess::NotRunning && !Process.waitForStarted(0));
            },
            20000, 20);
        return QFile::exists(path);
    }

    QProcess Process;
};

TEST_F(WindowPlace, UnderXTheWindowComesOntoTheSmallerScreen) {
    Server x;
    const QString display = x.StartX(800, 600);
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";
    UseX(display);
    StorePosition(3000, 2000);
    const QPoint written = RunAndClose();
    EXPECT_EQ(written, QPoint(800 - Window.width(), 600 - Window.height()));
}

TEST_F(WindowPlace, UnderXAStoredPositionOnTheScreenIsKept) {
    Server x;
    const QString display = x.StartX(800, 600);
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";
    UseX(display);
    StorePosition(300, 200);
    EXPECT_EQ(RunAndClose(), QPoint(300, 200));
}

// Without a session bus nothing is forked to start one: the D-Bus library would otherwise
// run dbus-launch from the PATH when the accessibility bridge asks for the bus, and a fork
// beside the start's font thread can hang the player. A dbus-launch of the test's own marks
// that it was run.
TEST_F(WindowPlace, WithoutASessionBusNoneIsStarted) {
    Server x;
    const QString display = x.StartX(800, 600);
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";
    UseX(display);
    Env.remove("DBUS_SESSION_BUS_ADDRESS");
    const std::string bin = Dir.File("bin");
    std::filesystem::create_directories(bin);
    const std::string mark = Dir.File("dbus-launch-ran");
    WriteBytes(bin + "/dbus-launch", "#!/bin/sh\ntouch '" + mark + "'\nexit 1\n");
    std::filesystem::permissions(bin + "/dbus-launch", std::filesystem::perms::owner_all);
    Env.insert("PATH", QString::fromStdString(bin) + ":" + Env.value("PATH"));
    // Once closed it has shown its window and asked for the bus.
    RunAndClose();
    EXPECT_FALSE(std::filesystem::exists(mark)) << "a bus was started";
}

struct WaylandCase {
    const char* Name;
    bool WithX;           // an X server beside the compositor, as XWayland gives
    const char* Platform; // the user's QT_QPA_PLATFORM, or none
    QPoint Written;       // for a stored 3000, 200 on 800 x 600 screens
};

class WaylandPlace : public WindowPlace, public testing::WithParamInterface<WaylandCase> {};

// On Wayland alone a client neither places its window nor learns where it is: the stored
// position goes back as it was. With X11 beside it, the player takes X11 and keeps its window
// on the screen, unless the user chose a platform.
TEST_P(WaylandPlace, ThePositionIsKeptOrPlacedByTheWindowSystem) {
    const WaylandCase& c = GetParam();
    Server wayland;
    const QString socket = wayland.StartWayland(800, 600);
    ASSERT_FALSE(socket.isEmpty()) << "weston did not start";
    Server x;
    Env.remove("QT_QPA_PLATFORM");
    Env.remove("DISPLAY");
    if (c.WithX) {
        const QString display = x.StartX(800, 600);
        ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";
        Env.insert("DISPLAY", display);
    }
    if (c.Platform)
        Env.insert("QT_QPA_PLATFORM", c.Platform);
    Env.insert("WAYLAND_DISPLAY", socket);
    Env.insert("XDG_SESSION_TYPE", "wayland");
    StorePosition(3000, 200);
    EXPECT_EQ(RunAndClose(), c.Written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaylandPlace,
    testing::Values(WaylandCase{"WaylandAlone", false, nullptr, {3000, 200}},
                    WaylandCase{"WithXTheX11Platform", true, nullptr, {800 - 470, 200}},
                    WaylandCase{"TheUsersChoiceStands", true, "wayland", {3000, 200}}),
    [](const auto& test) { return std::string(test.param.Name); });

// Closing as a Wayland program ends the process at once, on processors kept busy: the
// toolkit's Wayland teardown could otherwise wait on its event thread for ever. The test and
// every program it starts share two processors with two busy loops, and each close must
// end the process within a few seconds (a hang lasts until it is killed), with the settings
// written.
TEST_F(WindowPlace, UnderWaylandEveryCloseEndsTheProcessOnBusyProcessors) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = CPU_SETSIZE - 1, taken = 0; cpu >= 0 && taken < 2; --cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    std::atomic<bool> busy = true;
    std::vector<std::thread> loops;
    for (int i = 0; i < 2; ++i) {
        loops.emplace_back([&busy] {
            while (busy.load(std::memory_order_relaxed)) {
            }
        });
    }
    Server wayland;
    const QString socket = wayland.StartWayland(800, 600);
    EXPECT_FALSE(socket.isEmpty()) << "weston did not start";
    Env.remove("DISPLAY");
    Env.insert("QT_QPA_PLATFORM", "wayland");
    Env.insert("WAYLAND_DISPLAY", socket);
    Env.insert("XDG_SESSION_TYPE", "wayland");
    for (int round = 0; round < 20 && !socket.isEmpty() && !HasFatalFailure(); ++round) {
        std::filesystem::remove(ConfigFile.toStdString());
        Launch(First, {});
        WaitUntilRunning();
        QElapsedTimer closing;
        closing.start();
        Signal(First, SIGTERM);
        // A close takes a fifth of a second here; a hang lasts for ever. The bound leaves room
        // for a machine far busier than two loops make it.
        const bool ended = First.waitForFinished(SanitizedBuild ? 10000 : 5000);
        EXPECT_TRUE(ended) << "round " << round << ": the player did not end within "
                           << closing.elapsed() << " ms";
        if (!ended) {
            First.kill();
            First.waitForFinished();
            break;
        }
        EXPECT_EQ(First.exitCode(), 0) << "round " << round;
        EXPECT_FALSE(Stored("DisplayMode").isEmpty()) << "round " << round << ": no settings";
    }
    busy = false;
    for (std::thread& loop : loops)
        loop.join();
    sched_setaffinity(0, sizeof all, &all);
}

} // namespace
