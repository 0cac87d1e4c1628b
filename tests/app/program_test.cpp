// The real program in processes of its own (offscreen): one player at a time, and the
// desktop's ways of ending it count as closing its window.
#include "platform/window/single_instance.h"
#include "app/t_sdi_dec_frame.h"
#include "files.h"
#include "smf_builder.h"
#include "songs/play_list_data.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        Env = QProcessEnvironment::systemEnvironment();
        Env.insert("QT_QPA_PLATFORM", "offscreen");
        Env.insert("ASAN_OPTIONS", "detect_leaks=0");
        ConfigFile = QString::fromStdString(std::string(std::getenv("XDG_CONFIG_HOME")) +
                                            "/Quorvanstead/SONAV.conf");
    }

    void TearDown() override {
        for (QProcess* p : {&First, &Second}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        }
    }

    std::string MakeList(const std::string& name, const char* title) {
        Smf::Track track;
        track.Meta(0, 0x03, title).NoteOn(0, 0, 60).NoteOff(240, 0, 60);
        WriteBytes(Dir.File(std::string(title) + ".mid"), Smf::File({track}));
        PlayListData list;
        list.SetTitle(title);
        list.Add(Dir.File(std::string(title) + ".mid").c_str());
        const std::string path = Dir.File(name);
        std::strcpy(list.FileName, path.c_str());
        EXPECT_TRUE(list.Save());
        return path;
    }

    void Launch(QProcess& process, const QStringList& args) {
        process.setProcessEnvironment(Env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(SONAVERT_BINARY), args);
        ASSERT_TRUE(process.waitForStarted());
    }

    // The first player can be found by a second start once it listens on its socket.
    void WaitUntilRunning() {
        SingleInstance probe(QString::fromLatin1(TSDIDecFrame::ClassName));
        QElapsedTimer timer;
        timer.start();
        while (!probe.AnyRunning() && First.state() == QProcess::Running && timer.elapsed() < 20000)
            QThread::msleep(20);
        ASSERT_EQ(First.state(), QProcess::Running);
        ASSERT_TRUE(probe.AnyRunning());
    }

    void Signal(QProcess& process, int signal) {
        ::kill(static_cast<pid_t>(process.processId()), signal);
    }

    QString Stored(const char* name) {
        QSettings ini(ConfigFile, QSettings::IniFormat);
        return ini.value(name).toString();
    }

    TempDir Dir;
    QProcessEnvironment Env;
    QString ConfigFile;
    QProcess First;
    QProcess Second;
};

TEST_F(ProgramTest, ASecondStartBringsTheFirstForwardAndEnds) {
    const std::string rock = MakeList("rock.mdd", "rock");
    const std::string jazz = MakeList("jazz.mdd", "jazz");
    Launch(First, {QString::fromStdString(rock)});
    WaitUntilRunning();
    Launch(Second, {QString::fromStdString(jazz)});
    ASSERT_TRUE(Second.waitForFinished(10000));
    EXPECT_EQ(Second.exitCode(), 255) << "-1 as an exit status";
    EXPECT_EQ(First.state(), QProcess::Running);
    Signal(First, SIGTERM);
    ASSERT_TRUE(First.waitForFinished(10000));
    EXPECT_EQ(First.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(First.exitCode(), 0);
    EXPECT_EQ(Stored("List").toStdString(), rock) << "the second start's list is dropped";
}

class ProgramSignal : public ProgramTest, public testing::WithParamInterface<int> {};

TEST_P(ProgramSignal, ClosesThroughCanCloseAndWritesTheSettings) {
    const std::string rock = MakeList("rock.mdd", "rock");
    Launch(First, {QString::fromStdString(rock)});
    WaitUntilRunning();
    Signal(First, GetParam());
    ASSERT_TRUE(First.waitForFinished(10000));
    EXPECT_EQ(First.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(First.exitCode(), 0);
    EXPECT_EQ(Stored("List").toStdString(), rock);
    EXPECT_EQ(Stored("DisplayMode"), "1");
    EXPECT_EQ(Stored("Mode"), "0") << "the player's clean-up ran too";
}

INSTANTIATE_TEST_SUITE_P(
    Signals, ProgramSignal, testing::Values(SIGTERM, SIGINT, SIGHUP), [](const auto& test) {
        return std::string(test.param == SIGTERM ? "Term" : test.param == SIGINT ? "Int" : "Hup");
    });

TEST_F(ProgramTest, ASignalWhileAMessageBoxIsOpenStillClosesCleanly) {
    const std::string rock = MakeList("rock.mdd", "rock");
    {
        std::filesystem::create_directories(
            std::filesystem::path(ConfigFile.toStdString()).parent_path());
        QSettings ini(ConfigFile, QSettings::IniFormat);
        ini.setValue("AutoStart", "1");
        // No such audio driver: the start fails and the device's message box stays open.
        ini.setValue("Sequencer/AudioDriver", "no-such-driver");
    }
    Launch(First, {QString::fromStdString(rock)});
    WaitUntilRunning();
    Signal(First, SIGTERM);
    ASSERT_TRUE(First.waitForFinished(10000));
    EXPECT_EQ(First.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(First.exitCode(), 0);
    EXPECT_EQ(Stored("AutoStart"), "1");
    EXPECT_EQ(Stored("List").toStdString(), rock);
}

} // namespace
