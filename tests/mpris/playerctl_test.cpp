// The real program on a bus of the test's own, worked from outside with playerctl as media
// keys and panels do, on real FluidSynth through ALSA's null device.
#include "../app/program_fixture.h"
#include "private_bus.h"

#include <QSettings>
#include <functional>
#include <string>

namespace {

class PlayerctlTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_FALSE(Bus.Address.isEmpty()) << "dbus-daemon did not start";
        Env.insert("DBUS_SESSION_BUS_ADDRESS", Bus.Address);
        QSettings ini(ConfigFile, QSettings::IniFormat);
        ini.setValue("Sequencer/AudioDriver", "alsa");
        ini.setValue("Sequencer/AudioDevice", "null");
    }

    // A song of a minute's notes, so that it still plays while the test looks at it.
    std::string LongSong(const char* title) {
        Smf::Track track;
        track.Meta(0, 0x03, title);
        for (int i = 0; i < 60; ++i)
            track.NoteOn(0, 0, 60).NoteOff(960, 0, 60);
        const std::string path = Dir.File(std::string(title) + ".mid");
        WriteBytes(path, Smf::File({track}));
        return path;
    }

    // playerctl's answer to args, trimmed; empty when it failed.
    QString Playerctl(const QStringList& args) {
        QProcess process;
        process.setProcessEnvironment(Env);
        process.start(QStringLiteral("playerctl"), QStringList{"--player=sonavert"} + args);
        EXPECT_TRUE(process.waitForFinished(20000));
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            LastError = QString::fromUtf8(process.readAllStandardError()).trimmed();
            return {};
        }
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // The song's metadata as another bus client reads it.
    QString Metadata() {
        QProcess process;
        process.setProcessEnvironment(Env);
        process.start(QStringLiteral("gdbus"),
                      {"call", "--session", "--dest", "org.mpris.MediaPlayer2.sonavert",
                       "--object-path", "/org/mpris/MediaPlayer2", "--method",
                       "org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2.Player",
                       "Metadata"});
        EXPECT_TRUE(process.waitForFinished(20000));
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // PlayPause as a media key sends it.
    void CallPlayPause() {
        QProcess process;
        process.setProcessEnvironment(Env);
        process.start(QStringLiteral("gdbus"),
                      {"call", "--session", "--dest", "org.mpris.MediaPlayer2.sonavert",
                       "--object-path", "/org/mpris/MediaPlayer2", "--method",
                       "org.mpris.MediaPlayer2.Player.PlayPause"});
        EXPECT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    static bool WaitUntil(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 20000)
            QThread::msleep(50);
        return done();
    }

    // Asks until the answer is expected (the player works the command on its own time).
    QString Until(const QStringList& args, const QString& expected) {
        QElapsedTimer timer;
        timer.start();
        QString answer = Playerctl(args);
        while (answer != expected && timer.elapsed() < 20000) {
            QThread::msleep(50);
            answer = Playerctl(args);
        }
        return answer;
    }

    PrivateBus Bus;
    QString LastError; // what playerctl said when it last failed
};

TEST_F(PlayerctlTest, PlaysPausesSkipsAndTellsTheSong) {
    PlayListData list;
    list.SetTitle("Ballads");
    list.Add(LongSong("First").c_str());
    list.Add(LongSong("Second").c_str());
    const std::string path = Dir.File("ballads.mdd");
    std::strcpy(list.FileName, path.c_str());
    ASSERT_TRUE(list.Save());
    QSettings(ConfigFile, QSettings::IniFormat).setValue("AutoStart", 0);

    Launch(First, {QString::fromStdString(path)});
    EXPECT_EQ(Until({"status"}, "Stopped"), QStringLiteral("Stopped"));
    Playerctl({"play"});
    EXPECT_EQ(Until({"status"}, "Playing"), QStringLiteral("Playing"));
    EXPECT_TRUE(Metadata().contains("'xesam:title': <'First'>")) << Metadata().toStdString();
    EXPECT_TRUE(Metadata().contains("'xesam:album': <'Ballads'>")) << Metadata().toStdString();
    Playerctl({"next"});
    EXPECT_TRUE(WaitUntil([this] { return Metadata().contains("'xesam:title': <'Second'>"); }))
        << Metadata().toStdString();
    CallPlayPause();
    EXPECT_EQ(Until({"status"}, "Paused"), QStringLiteral("Paused"));
    CallPlayPause();
    EXPECT_EQ(Until({"status"}, "Playing"), QStringLiteral("Playing"));
    Playerctl({"stop"});
    EXPECT_EQ(Until({"status"}, "Stopped"), QStringLiteral("Stopped"));

    Signal(First, SIGTERM);
    EXPECT_TRUE(First.waitForFinished(20000));
    EXPECT_EQ(First.exitCode(), 0);
}

} // namespace
