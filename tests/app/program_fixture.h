// The real program in a process of its own, with its own settings file: it is started,
// waited for, and ended as the desktop would end it.
#pragma once

#include "app/t_sdi_dec_frame.h"
#include "files.h"
#include "platform/window/single_instance.h"
#include "smf_builder.h"
#include "songs/play_list_data.h"
#include "wait_until.h"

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

class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        Env = QProcessEnvironment::systemEnvironment();
        Env.insert("QT_QPA_PLATFORM", "offscreen");
        // In an AddressSanitizer build a leak report at exit would turn the exit code non-zero,
        // and tests compare that code with 0.
        Env.insert("ASAN_OPTIONS", "detect_leaks=0");
        ConfigFile = QString::fromStdString(std::string(std::getenv("XDG_CONFIG_HOME")) +
                                            "/Quorvanstead/SONAV.conf");
    }

    void TearDown() override {
        // A failed assertion leaves a test early with its players still running; they are killed
        // and waited for here.
        for (QProcess* p : {&First, &Second}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        }
    }

    // Writes a song and a list that holds it: MakeList("rock.mdd", "rock") makes rock.mid, with
    // "rock" as its track name, and rock.mdd. The same title again overwrites the same song file.
    std::string MakeList(const std::string& name, const char* title) {
        Smf::Track track;
        track.Meta(0, 0x03, title).NoteOn(0, 0, 60).NoteOff(240, 0, 60);
        WriteBytes(Dir.File(std::string(title) + ".mid"), Smf::File({track}));
        PlayListData list;
        list.SetTitle(title);
        list.Add(Dir.File(std::string(title) + ".mid").c_str());
        const std::string path = Dir.File(name);
        // Save takes no path, so the list must carry its file name beforehand.
        std::strcpy(list.FileName, path.c_str());
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(list.Save());
        return path;
    }

    void Launch(QProcess& process, const QStringList& args) {
        // Env is read at this point, so a test must change it before launching.
        process.setProcessEnvironment(Env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(SONAVERT_BINARY), args);
        ASSERT_TRUE(process.waitForStarted());
    }

    // The first player can be found by a second start once it listens on its socket.
    void WaitUntilRunning() {
        SingleInstance probe(QString::fromLatin1(TSDIDecFrame::ClassName));
        // Also stops waiting when the player has ended, so an early exit fails at once instead of
        // after 20 seconds.
        PollUntil([&] { return probe.AnyRunning() || First.state() != QProcess::Running; }, 20000,
                  20);
        ASSERT_EQ(First.state(), QProcess::Running);
        ASSERT_TRUE(probe.AnyRunning());
    }

    void Signal(QProcess& process, int signal) {
        ::kill(static_cast<pid_t>(process.processId()), signal);
    }

    // Reads through a new QSettings each time; a missing key gives an empty string.
    QString Stored(const char* name) {
        QSettings ini(ConfigFile, QSettings::IniFormat);
        return ini.value(name).toString();
    }

    // Declared before the processes and so destroyed after them.
    TempDir Dir;
    QProcessEnvironment Env;
    QString ConfigFile;
    QProcess First;
    QProcess Second;
};
