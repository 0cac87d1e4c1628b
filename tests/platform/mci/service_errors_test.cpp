// What the service answers at open for files and settings it cannot play with.
#include "hostile_paths.h"
#include "service_fixture.h"

#include "platform/text/utf8.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Smf::Track;

// The buffer starts zeroed, so a call that writes nothing gives an empty string. Where a text
// names a path, call this after the open that failed, as the tests below do.
std::string ErrorText(MciError error) {
    char text[MciErrorTextLength] = {};
    FluidMciService::Instance().GetErrorText(error, text, sizeof text);
    return text;
}

TEST_F(ServiceTest, OpenAnswersEveryFileAtOnce) {
    // One well-formed song feeds several rows: cut to half its size, wrapped as RMI, and
    // unchanged.
    const std::string good = Smf::Song(2);
    ::mkdir(Dir.File("folder.mid").c_str(), 0700);
    struct Case {
        const char* Name;
        const char* DeviceType;
        std::string Bytes; // none: the file is not written
        MciError Expected;
    };
    // The folder row has no bytes because its name is already taken by the directory made above.
    // In the smpte row the top bit of 0xE728 is set, which in a MIDI header means time in SMPTE
    // frames rather than ticks per quarter note. The last row has a good song, so only the device
    // type can be refused.
    const Case cases[] = {
        {"missing.mid", "sequencer", "", MCIERR_FILE_NOT_FOUND},
        {"text.mid", "sequencer", "Not a song at all.\r\n", MCIERR_NOT_MIDI_FILE},
        {"truncated.mid", "sequencer", good.substr(0, good.size() / 2), MCIERR_NOT_MIDI_FILE},
        {"zero.mid", "sequencer", Smf::Header(1, 0, 480), MCIERR_NOT_MIDI_FILE},
        {"folder.mid", "sequencer", "", MCIERR_NOT_MIDI_FILE},
        {"smpte.mid", "sequencer", Smf::File({Track().End()}, 0xE728),
         MCIERR_UNSUPPORTED_MIDI_FILE},
        {"song.rmi", "sequencer", Smf::Rmid(good), MCIERR_NONE},
        {"song.mid", "Sequencer", good, MCIERR_NONE},
        {"song.mid", "cdaudio", good, MCIERR_UNKNOWN_DEVICE_TYPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = Dir.File(c.Name);
        if (!c.Bytes.empty())
            WriteBytes(path, c.Bytes);
        // A value other than zero shows that a failed open leaves the caller's id alone; starting
        // from 0, an open that cleared it would go unnoticed.
        MciDeviceId id = 12345;
        EXPECT_EQ(Service().Open(c.DeviceType, path.c_str(), id), c.Expected);
        if (c.Expected == MCIERR_NONE) {
            EXPECT_NE(id, 0u);
            EXPECT_EQ(Service().Close(id), MCIERR_NONE);
        } else {
            EXPECT_EQ(id, 12345u) << "no device on an error";
            EXPECT_FALSE(ErrorText(c.Expected).empty());
        }
    }
}

TEST_F(ServiceTest, AMissingSoundFontIsNamedAndASettledOneIsLoaded) {
    const std::string song = WriteSong("song.mid", Smf::Song(1));
    const std::string notThere = Dir.File("nowhere/none.sf2");
    // WriteSong writes whatever bytes it is given, so this file exists under a SoundFont's name
    // but holds plain text.
    const std::string notSoundFont = WriteSong("text.sf2", "just text");
    struct Case {
        std::string SoundFont;
        MciError Expected;
    };
    const Case cases[] = {
        {notThere, MCIERR_NO_SOUNDFONT},
        {notSoundFont, MCIERR_BAD_SOUNDFONT},
        {"", MCIERR_NONE}, // the default, present on this machine
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.SoundFont);
        // The service is not shut down between rounds, so an open after a failed one has to take
        // up the new setting.
        WriteSettings("alsa", "null", c.SoundFont);
        MciDeviceId id = 0;
        EXPECT_EQ(Service().Open("sequencer", song.c_str(), id), c.Expected);
        if (c.Expected != MCIERR_NONE) {
            // Both failing rows have a non-empty path; an empty one would be found in any text and
            // prove nothing.
            EXPECT_NE(ErrorText(c.Expected).find(c.SoundFont), std::string::npos)
                << ErrorText(c.Expected);
        } else {
            Service().Close(id);
        }
    }
    // Three opens, one load: the two that failed do not count.
    EXPECT_EQ(Service().Engine().SoundFontLoads(), 1);
}

// A SoundFont setting naming a pipe, a device or a folder is no SoundFont: nothing is handed
// to FluidSynth to read (a pipe would hold the open up), and the error names the path.
TEST_F(ServiceTest, AHostileSoundFontIsNoSoundFont) {
    const std::string song = WriteSong("song.mid", Smf::Song(1));
    for (const HostilePath& path : MakeHostilePaths(Dir, ".sf2", 1 << 20)) {
        const std::string kind = path.Kind;
        if (kind == "oversized file")
            continue; // a regular file: FluidSynth finds it is no SoundFont
        SCOPED_TRACE(path.Kind);
        // Every path meets a stopped service, so nothing started in an earlier round can answer
        // for it.
        Service().Shutdown();
        WriteSettings("alsa", "null", path.Path);
        MciDeviceId id = 0;
        EXPECT_EQ(Service().Open("sequencer", song.c_str(), id), MCIERR_NO_SOUNDFONT);
        EXPECT_NE(ErrorText(MCIERR_NO_SOUNDFONT).find(path.Path), std::string::npos);
    }
    Service().Shutdown();
}

// Sends stderr to a file while it lives, to see that nothing reaches the terminal.
class StderrCapture {
public:
    // Works on descriptor 2 itself, so output written past stdio is caught too. The flush comes
    // first, or text buffered earlier would land in the file.
    explicit StderrCapture(const std::string& path) : Path(path) {
        std::fflush(stderr);
        Saved = ::dup(2);
        // O_TRUNC empties the file, so the second driver's round does not read what the first one
        // left.
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, 2);
        ::close(file);
    }
    ~StderrCapture() { Restore(); }
    void Restore() {
        if (Saved < 0)
            return;
        // Flushed while descriptor 2 still leads to the file, so buffered text is captured instead
        // of reaching the terminal.
        std::fflush(stderr);
        ::dup2(Saved, 2);
        ::close(Saved);
        // Makes a second call do nothing: the destructor calls Restore again after the test has
        // done so.
        Saved = -1;
    }

private:
    std::string Path;
    int Saved = -1;
};

TEST_F(ServiceTest, NoAudioOutputIsAnErrorAndFluidSynthStaysOffTheTerminal) {
    const std::string song = WriteSong("song.mid", Smf::Song(1));
    const std::string captured = Dir.File("stderr.txt");
    for (const char* driver : {"nosuchdriver", "alsa"}) {
        SCOPED_TRACE(driver);
        // The ALSA device that does not exist fails; the driver that does not exist too.
        WriteSettings(driver, "nosuchdevice", "");
        StderrCapture capture(captured);
        MciDeviceId id = 0;
        const MciError error = Service().Open("sequencer", song.c_str(), id);
        // Restored before the checks, so that the file is complete when it is read back.
        capture.Restore();
        EXPECT_EQ(error, MCIERR_NO_AUDIO_OUTPUT);
        EXPECT_EQ(ReadBytes(captured), "");
        // The message is kept for the caller instead of being printed.
        EXPECT_FALSE(FluidEngine::LastLogMessage().empty());
        EXPECT_TRUE(Utf8::IsValid(ErrorText(error)));
    }
    // Once a driver opens, the same service plays.
    WriteSettings("alsa", "null", "");
    MciDeviceId id = 0;
    EXPECT_EQ(Service().Open("sequencer", song.c_str(), id), MCIERR_NONE);
    Service().Close(id);
}

TEST_F(ServiceTest, AShutDownServiceStartsAgainOnTheNextOpen) {
    NoticeRecorder window;
    const MciDeviceId first = OpenSong("long.mid", Smf::Song(60));
    ASSERT_EQ(Service().Play(first, &window), MCIERR_NONE);
    Service().Shutdown();
    EXPECT_FALSE(Service().Engine().Started());
    // An id from before the shutdown is refused, not revived.
    EXPECT_EQ(Service().Play(first, &window), MCIERR_INVALID_DEVICE_ID);
    const MciDeviceId second = OpenSong("short.mid", Smf::Song(1));
    EXPECT_GT(second, first) << "ids are not handed out again after a restart";
    ASSERT_EQ(Service().Play(second, &window), MCIERR_NONE);
    ASSERT_TRUE(window.WaitForNotices(1));
    // The assertion above ends the test if no notice came, so back() has an element to return.
    EXPECT_EQ(window.Notices.back().Id, second);
    Service().Close(second);
}

} // namespace
