// Where the real program puts its window, on screens of given sizes: offscreen, under a
// virtual X server, and under a headless Wayland compositor with and without an X server
// beside it. Each server is started by the test in the test's own runtime folder.
#include "program_fixture.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace {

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

    // A virtual X server with one screen of the given size; answers its DISPLAY.
    QString StartX(int width, int height) {
        for (int n = 100 + static_cast<int>(getpid() % 400); n < 1000; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            const QString display = QStringLiteral(":%1").arg(n);
            Process.start(QStringLiteral("Xvfb"),
                          {display, QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("%1x%2x24").arg(width).arg(height),
                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (WaitFor(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                return display;
            Process.kill();
            Process.waitForFinished();
        }
        return {};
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
    bool WaitFor(const QString& path) {
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(path) && timer.elapsed() < 20000) {
            if (Process.state() == QProcess::NotRunning && !Process.waitForStarted(0))
                return false;
            QThread::msleep(20);
        }
        return QFile::exists(path);
    }

    QProcess Process;
};

class WindowPlace : public ProgramTest {
protected:
    void StorePosition(int x, int y) {
        std::filesystem::create_directories(
            std::filesystem::path(ConfigFile.toStdString()).parent_path());
        QSettings ini(ConfigFile, QSettings::IniFormat);
        ini.setValue("Xpos", x);
        ini.setValue("Ypos", y);
    }

    // Starts the player, closes it as the desktop would, and answers the position it wrote.
    QPoint RunAndClose() {
        Launch(First, {});
        WaitUntilRunning();
        Signal(First, SIGTERM);
        EXPECT_TRUE(First.waitForFinished(20000));
        EXPECT_EQ(First.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(First.exitCode(), 0);
        // Numbers are stored as unsigned 32-bit values.
        return QPoint(static_cast<int>(Stored("Xpos").toUInt()),
                      static_cast<int>(Stored("Ypos").toUInt()));
    }

    void UseX(const QString& display) {
        Env.remove("QT_QPA_PLATFORM");
        Env.remove("WAYLAND_DISPLAY");
        Env.insert("DISPLAY", display);
    }

    static constexpr QSize Window{470, 56}; // no decorations without a window manager
};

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

} // namespace
