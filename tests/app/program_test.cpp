// The real program in processes of its own (offscreen): one player at a time, and the
// desktop's ways of ending it count as closing its window.
#include "hostile_paths.h"
#include "program_fixture.h"

#include <fstream>
#include <string>

namespace {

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

// A peer that goes away under a write (a sound server, a JACK server, a start that asked to be
// let in) must not end the player: it ignores SIGPIPE, as the kernel reports it.
TEST_F(ProgramTest, ABrokenPipeDoesNotEndThePlayer) {
    Launch(First, {});
    WaitUntilRunning();
    std::ifstream status("/proc/" + std::to_string(First.processId()) + "/status");
    std::string line;
    unsigned long long ignored = 0;
    while (std::getline(status, line)) {
        if (line.rfind("SigIgn:", 0) == 0)
            ignored = std::stoull(line.substr(7), nullptr, 16);
    }
    EXPECT_NE(ignored & (1ull << (SIGPIPE - 1)), 0u) << "SIGPIPE is not ignored";
    Signal(First, SIGPIPE);
    QThread::msleep(200);
    EXPECT_EQ(First.state(), QProcess::Running);
    Signal(First, SIGTERM);
    ASSERT_TRUE(First.waitForFinished(10000));
    EXPECT_EQ(First.exitStatus(), QProcess::NormalExit);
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

TEST_F(ProgramTest, ASignalWhileTheSettingsFileBoxIsUpAtStartClosesCleanly) {
    std::filesystem::create_directories(
        std::filesystem::path(ConfigFile.toStdString()).parent_path());
    const std::string binary("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    WriteBytes(ConfigFile.toStdString(), binary);
    Launch(First, {});
    // The box comes up as the application object reads the settings, before the player can
    // be found; the signal closes it, the player comes up and closes, and the box at close
    // ends the same way.
    QThread::msleep(500);
    Signal(First, SIGTERM);
    ASSERT_TRUE(First.waitForFinished(20000));
    EXPECT_EQ(First.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(First.exitCode(), 0);
    EXPECT_EQ(ReadBytes(ConfigFile.toStdString()), binary);
}

// The start race: the first start's box (its list says it holds more than 512 songs) is up
// before its window; a second start meanwhile finds it, brings the box forward and ends, and
// the first start's list is the one the player keeps.
TEST_F(ProgramTest, ASecondStartDuringTheFirstStartsBoxEndsAndTheFirstListStays) {
    const std::string song = Dir.File("曲.mid");
    Smf::Track track;
    track.NoteOn(0, 0, 60).NoteOff(240, 0, 60);
    WriteBytes(song, Smf::File({track}));
    std::string bytes = std::string("Sonavert(\x89\xBC\x8F\xCC) ver0.1 bata\x02") + "0987873\x02" +
                        "0987873\x02" + "over\x02" + "600\x02";
    for (int i = 0; i < 600; ++i)
        bytes += song + "\x02";
    const std::string over = Dir.File("over512.mdd");
    WriteBytes(over, bytes);
    const std::string jazz = MakeList("jazz.mdd", "jazz");
    Launch(First, {QString::fromStdString(over)});
    WaitUntilRunning(); // listening, with its box up (nobody answers it)
    Launch(Second, {QString::fromStdString(jazz)});
    ASSERT_TRUE(Second.waitForFinished(10000));
    EXPECT_EQ(Second.exitCode(), 255) << "handed over to the first start";
    EXPECT_EQ(First.state(), QProcess::Running);
    Signal(First, SIGTERM);
    ASSERT_TRUE(First.waitForFinished(10000));
    EXPECT_EQ(First.exitCode(), 0);
    EXPECT_EQ(Stored("List").toStdString(), over) << "the first start's list is kept";
}

// Hostile paths wherever the player reads or writes a file: as the start list, as a song of the
// list, as the reset file, the SoundFont and the sound file to write. None holds the player:
// it listens for a second start, and SIGTERM ends it cleanly, having written its settings.
TEST_F(ProgramTest, HostilePathsNeverHoldThePlayer) {
    const auto hostile = MakeHostilePaths(Dir, ".mdd", 2LL << 30);
    ASSERT_EQ(hostile.size(), 6u);
    struct Use {
        const char* Name;
        const char* Key; // the setting that names the path; none: the start list itself
        bool InList;     // the path is the list's song
    };
    const Use uses[] = {
        {"start list", nullptr, false},
        {"song in the list", nullptr, true},
        {"reset file", "ResetFile", false},
        {"SoundFont", "Sequencer/SoundFont", false},
        {"sound file", "Sequencer/AudioDevice", false},
    };
    std::filesystem::create_directories(
        std::filesystem::path(ConfigFile.toStdString()).parent_path());
    for (const Use& use : uses) {
        for (const HostilePath& path : hostile) {
            SCOPED_TRACE(std::string(use.Name) + ": " + path.Kind);
            const std::string rock = MakeList("rock.mdd", "rock");
            std::string list = rock;
            if (use.InList) {
                PlayListData bad;
                bad.Add(path.Path.c_str());
                list = Dir.File("bad.mdd");
                std::strcpy(bad.FileName, list.c_str());
                ASSERT_TRUE(bad.Save());
            } else if (!use.Key) {
                list = path.Path;
            }
            {
                std::filesystem::remove(ConfigFile.toStdString());
                QSettings ini(ConfigFile, QSettings::IniFormat);
                ini.setValue("AutoStart", "1");
                ini.setValue("Sequencer/AudioDriver", "alsa");
                ini.setValue("Sequencer/AudioDevice", "null");
                if (use.Key) {
                    ini.setValue(use.Key, QString::fromStdString(path.Path));
                    ini.setValue("ResetMode", "1");
                }
                if (std::string(use.Name) == "sound file")
                    ini.setValue("Sequencer/AudioDriver", "file");
            }
            Launch(First, {QString::fromStdString(list)});
            WaitUntilRunning();
            QThread::msleep(300); // the window up and the first song tried
            Signal(First, SIGTERM);
            ASSERT_TRUE(First.waitForFinished(10000));
            EXPECT_EQ(First.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(First.exitCode(), 0);
            if (use.Key || use.InList) {
                EXPECT_EQ(Stored("List").toStdString(), list) << "the settings written";
            }
        }
    }
}

} // namespace
