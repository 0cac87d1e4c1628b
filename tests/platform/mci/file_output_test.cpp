// The "file" driver: the song is written to the file the settings name, at real-time pace.
#include "hostile_paths.h"
#include "service_fixture.h"

#include <cstring>

namespace {

std::uint32_t Little32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

bool HasSound(const std::string& samples) {
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        if (samples[i] != 0 || samples[i + 1] != 0)
            return true;
    }
    return false;
}

TEST_F(ServiceTest, TheFileDriverWritesTheSongToTheNamedFile) {
    for (const char* name : {"out.wav", "out.raw"}) {
        SCOPED_TRACE(name);
        const std::string output = Dir.File(name);
        WriteSettings("file", output, "");
        NoticeRecorder window;
        const MciDeviceId id = OpenSong("song.mid", Smf::Song(1));
        ASSERT_EQ(Service().Engine().AudioDriverName(), "file");
        ASSERT_EQ(Service().Play(id, &window), MCIERR_NONE);
        ASSERT_TRUE(window.WaitForNotices(1));
        EXPECT_EQ(window.Notices[0].Code, MCI_NOTIFY_SUCCESSFUL);
        Service().Close(id);
        Service().Shutdown(); // ends the recording
        const std::string bytes = ReadBytes(output);
        // Half a second of song, 4 bytes a frame at 44100 frames a second.
        ASSERT_GT(bytes.size(), 44u + 44100u * 2);
        if (std::string(name) == "out.wav") {
            EXPECT_EQ(bytes.substr(0, 4), "RIFF");
            EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
            EXPECT_EQ(Little32(bytes, 4), bytes.size() - 8);
            EXPECT_EQ(bytes.substr(36, 4), "data");
            EXPECT_EQ(Little32(bytes, 40), bytes.size() - 44);
            EXPECT_TRUE(HasSound(bytes.substr(44)));
        } else {
            EXPECT_EQ(bytes.size() % 4, 0u);
            EXPECT_TRUE(HasSound(bytes));
        }
    }
}

TEST_F(ServiceTest, AFileThatCannotBeMadeIsNoAudioOutput) {
    WriteSettings("file", Dir.File("no/such/folder/out.wav"), "");
    MciDeviceId id = 0;
    EXPECT_EQ(Service().Open("sequencer", WriteSong("a.mid", Smf::Song(1)).c_str(), id),
              MCIERR_NO_AUDIO_OUTPUT);
}

// A sound file to write where a pipe or a device stands is no output: the open neither waits
// for a reader of the pipe nor fills a device, and the service answers at once.
TEST_F(ServiceTest, APipeOrADeviceAsTheSoundFileIsNoAudioOutput) {
    const std::string song = WriteSong("a.mid", Smf::Song(1));
    for (const HostilePath& path : MakeHostilePaths(Dir, ".wav", 1 << 20)) {
        const std::string kind = path.Kind;
        if (kind == "oversized file")
            continue; // an ordinary file, written over
        SCOPED_TRACE(path.Kind);
        WriteSettings("file", path.Path, "");
        MciDeviceId id = 0;
        EXPECT_EQ(Service().Open("sequencer", song.c_str(), id), MCIERR_NO_AUDIO_OUTPUT);
        Service().Shutdown();
    }
}

} // namespace
