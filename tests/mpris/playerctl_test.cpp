// The real program on a bus of the test's own, worked from outside with playerctl as media
// keys and panels do, on real FluidSynth through its real-time file output.
#include "../app/program_fixture.h"
#include "private_bus.h"
#include "wait_until.h"

#include <QSettings>
#include <functional>
#include <ostream>
#include <string>

// Failures show playerctl's answers as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

class PlayerctlTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_FALSE(Bus.Address.isEmpty()) << "dbus-daemon did not start";
        Env.insert("DBUS_SESSION_BUS_ADDRESS", Bus.Address);
        QSettings ini(ConfigFile, QSettings::IniFormat);
        // The file output plays in real time, as a sound card does (ALSA's null device does
        // not wait: a minute's song could end before the test pauses it).
        ini.setValue("Sequencer/AudioDriver", "file");
        ini.setValue("Sequencer/AudioDevice", QString::fromStdString(Dir.File("sound.raw")));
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

    // Whether done() comes to hold within a while, asked every 50 ms (the player works the
    // command on its own time).
    static bool Eventually(const std::function<bool()>& done) { return PollUntil(done, 20000, 50); }

    // The program started on the list "Ballads" of two long songs, First and Second, not
    // playing them until asked; once it tells it is stopped.
    void LaunchOnBallads() {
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
    }

    // Ended as the desktop ends it, the program ends cleanly.
    void EndsCleanly() {
        Signal(First, SIGTERM);
        EXPECT_TRUE(First.waitForFinished(20000));
        EXPECT_EQ(First.exitCode(), 0);
    }

    // Asks until the answer is expected; the last answer.
    QString Until(const QStringList& args, const QString& expected) {
        QString answer;
        Eventually([&] {
            answer = Playerctl(args);
            return answer == expected;
        });
        return answer;
    }

    PrivateBus Bus;
    QString LastError; // what playerctl said when it last failed
};

TEST_F(PlayerctlTest, PlaysPausesSkipsAndTellsTheSong) {
    ASSERT_NO_FATAL_FAILURE(LaunchOnBallads());
    Playerctl({"play"});
    EXPECT_EQ(Until({"status"}, "Playing"), QStringLiteral("Playing"));
    EXPECT_EQ(Playerctl({"metadata", "xesam:title"}), QStringLiteral("First"))
        << LastError.toStdString();
    EXPECT_EQ(Playerctl({"metadata", "xesam:album"}), QStringLiteral("Ballads"));
    // Sixty notes of two beats each at 120 beats a minute.
    EXPECT_EQ(Playerctl({"metadata", "mpris:length"}), QStringLiteral("60000000"));
    EXPECT_EQ(Playerctl({"metadata", "--format", "{{duration(mpris:length)}}"}),
              QStringLiteral("1:00"));
    Playerctl({"next"});
    EXPECT_EQ(Until({"metadata", "xesam:title"}, "Second"), QStringLiteral("Second"));
    EXPECT_TRUE(Eventually([this] { return Playerctl({"position"}).toDouble() > 0.0; }))
        << "the song moves on";
    // play-pause is what the media key sends.
    Playerctl({"play-pause"});
    EXPECT_EQ(Until({"status"}, "Paused"), QStringLiteral("Paused")) << LastError.toStdString();
    const QString pausedAt = Playerctl({"position"});
    QThread::msleep(300);
    EXPECT_EQ(Playerctl({"position"}), pausedAt) << "a pause holds the point";
    Playerctl({"play-pause"});
    EXPECT_EQ(Until({"status"}, "Playing"), QStringLiteral("Playing"));
    Playerctl({"stop"});
    EXPECT_EQ(Until({"status"}, "Stopped"), QStringLiteral("Stopped"));

    EndsCleanly();
}

TEST_F(PlayerctlTest, MovesTheSongToAPointOrByAnOffsetAndPastItsEndToTheNext) {
    ASSERT_NO_FATAL_FAILURE(LaunchOnBallads());
    const auto position = [this] { return Playerctl({"position"}).toDouble(); };
    Playerctl({"play"});
    EXPECT_EQ(Until({"status"}, "Playing"), QStringLiteral("Playing"));
    // To a point: the song's 30th second, and it plays on from there.
    Playerctl({"position", "30"});
    EXPECT_TRUE(Eventually([&] { return position() >= 30.0; })) << position();
    EXPECT_LT(position(), 35.0);
    // Back by an offset.
    const double before = position();
    Playerctl({"position", "5-"});
    EXPECT_TRUE(Eventually([&] { return position() < before; })) << position();
    EXPECT_GT(position(), before - 5.5);
    EXPECT_EQ(Playerctl({"metadata", "xesam:title"}), QStringLiteral("First"));
    // Paused, the song moves and stays paused at its new place.
    Playerctl({"pause"});
    EXPECT_EQ(Until({"status"}, "Paused"), QStringLiteral("Paused"));
    Playerctl({"position", "10"});
    EXPECT_TRUE(Eventually([&] { return position() == 10.0; })) << position();
    QThread::msleep(300);
    EXPECT_EQ(position(), 10.0) << "a pause holds the new point";
    EXPECT_EQ(Playerctl({"status"}), QStringLiteral("Paused"));
    // A point outside the song is passed over.
    Playerctl({"position", "90"});
    QThread::msleep(300);
    EXPECT_EQ(position(), 10.0);
    Playerctl({"play"});
    EXPECT_EQ(Until({"status"}, "Playing"), QStringLiteral("Playing"));
    // Past the end by an offset: the song ends as at its last note, and the next one plays.
    Playerctl({"position", "100+"});
    EXPECT_EQ(Until({"metadata", "xesam:title"}, "Second"), QStringLiteral("Second"));
    EXPECT_EQ(Until({"status"}, "Playing"), QStringLiteral("Playing"));
    EXPECT_LT(position(), 10.0);

    EndsCleanly();
}

} // namespace
