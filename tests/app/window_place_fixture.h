// The real program's window on screens of given sizes, started, closed as the desktop would
// close it, and asked where it wrote its position.
#pragma once

#include "program_fixture.h"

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
