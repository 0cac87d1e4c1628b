// The file check that every song passes before the player gets it.
#include "platform/mci/midi_file.h"
#include "platform/mci/smf_check.h"

#include "files.h"
#include "hostile_paths.h"
#include "smf_builder.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

namespace {

using Smf::Bytes;
using Smf::Track;

// Builds songs byte by byte and compares what MidiFile::Check and MidiFile::Load answer with the
// expected MciError. Check takes a whole file in memory and hands back a plain SMF holding the
// track chunks; Load takes a path, and adds the errors of finding and reading a file. Cases()
// holds the valid and broken files for Check, while the Load tests write real files into a
// temporary directory.
std::string OneTrack(const Track& track, int division = 480) {
    return Smf::File({track}, division);
}

Track Notes() {
    Track track;
    track.NoteOn(0, 0, 60).NoteOff(480, 0, 60).End();
    return track;
}

// One whole file and the answer Check must give for it. The member Bytes hides the helper
// Smf::Bytes inside the struct alone, so Cases() can still call the helper.
struct Case {
    const char* Name;
    std::string Bytes;
    MciError Expected;
};

std::vector<Case> Cases() {
    const std::string good = OneTrack(Notes());
    std::string wrongLength = good;
    // Byte 7 is the low byte of the header's big-endian length: 6 becomes 7 while the data stays
    // six bytes long.
    wrongLength[7] = 7;
    // The length of 5 covers the note-on with its delta, four bytes, and the delta of the end
    // event; FF 2F 00 lies outside the track.
    std::string straddling = Smf::Header(0, 1, 480) + "MTrk" + Smf::Big(5, 4) +
                             Bytes({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00});
    Track runningStatus;
    // These events bring no status byte and reuse the note-on's 0x90: note 62 at velocity 100,
    // then note 60 at velocity 0, which ends it.
    runningStatus.NoteOn(0, 0, 60).Event(10, Bytes({62, 100})).Event(10, Bytes({60, 0})).End();
    Track afterMeta;
    // A meta event cancels running status, so the 60 and 0 after the name belong to no message.
    afterMeta.NoteOn(0, 0, 60).Name(0, "x").Event(10, Bytes({60, 0})).End();
    Track sysex;
    // The length 5 counts what follows it, the closing F7 included.
    sysex.Event(0, Bytes({0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7})).End();
    Track escape;
    escape.Event(0, Bytes({0xF7, 0x01, 0xF8})).End();
    Track noEnd;
    noEnd.NoteOn(0, 0, 60).NoteOff(100, 0, 60);
    Track longEnd;
    longEnd.Raw(Bytes({0x00, 0xFF, 0x2F, 0x01, 0x00}));
    Track shortTempo;
    // A tempo takes three bytes. These are the first two of 07 A1 20, which would be 500,000
    // microseconds a beat.
    shortTempo.Meta(0, 0x51, Bytes({0x07, 0xA1})).End();
    Track zeroTempo;
    zeroTempo.Tempo(0, 0).End();
    Track longNumber;
    // The delta 81 80 80 80 00 is five bytes long, and a number in an SMF may take four at most.
    longNumber.Raw(Bytes({0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 1})).End();
    Track bigNote;
    // Data bytes end at 0x7F; 0x80 has the top bit of a status byte.
    bigNote.Event(0, Bytes({0x90, 0x80, 0x40})).End();
    Track realtime;
    realtime.Event(0, Bytes({0xF8})).End();
    Track endless;
    // Each delta is the largest that four bytes can hold, 268,435,455 ticks. Every event is well
    // formed; it is their sum, 1,342,177,275 ticks, that is too long.
    for (int i = 0; i < 5; ++i)
        endless.NoteOn(0x0FFFFFFF, 0, 60);
    endless.End();
    // The header announces one track although two chunks follow: a chunk of another kind is passed
    // over and not counted.
    std::string alien = Smf::Header(1, 1, 480) + "XFIH" + Smf::Big(3, 4) + "abc" + Notes().Chunk();
    std::string junk =
        Smf::Header(1, 1, 480) + "\x01\x02\x03\x04" + Smf::Big(0, 4) + Notes().Chunk();
    // Header and chunks agree on 128, so the number itself is the reason for the refusal.
    std::string tooMany = Smf::Header(1, 128, 480);
    for (int i = 0; i < 128; ++i)
        tooMany += Notes().Chunk();
    std::string fewerThanSaid = Smf::Header(1, 2, 480) + Notes().Chunk();
    // The RIFF length of 4 covers just the form type RMID, with no chunk after it.
    const std::string rmidNoData = "RIFF" + Smf::Little32(4) + "RMID";

    // The SMPTE case has a division with the top bit set: 0xE7 is -25, for 25 frames a second, and
    // 0x28 is 40 ticks a frame.
    return {
        {"format 0 song", Smf::File({Notes()}, 480, 0), MCIERR_NONE},
        {"format 1 song", Smf::Song(4), MCIERR_NONE},
        {"running status", OneTrack(runningStatus), MCIERR_NONE},
        {"system exclusive", OneTrack(sysex), MCIERR_NONE},
        {"track without end event", OneTrack(noEnd), MCIERR_NONE},
        {"chunk of another kind", alien, MCIERR_NONE},
        {"RMID file", Smf::Rmid(good), MCIERR_NONE},
        {"empty file", "", MCIERR_NOT_MIDI_FILE},
        {"text file", "This is not a song.\n", MCIERR_NOT_MIDI_FILE},
        {"cut short", good.substr(0, good.size() - 3), MCIERR_NOT_MIDI_FILE},
        {"header cut short", good.substr(0, 12), MCIERR_NOT_MIDI_FILE},
        {"header length 7", wrongLength, MCIERR_NOT_MIDI_FILE},
        {"format 3", Smf::Header(3, 1, 480) + Notes().Chunk(), MCIERR_NOT_MIDI_FILE},
        {"zero tracks", Smf::Header(1, 0, 480), MCIERR_NOT_MIDI_FILE},
        {"fewer tracks than the header says", fewerThanSaid, MCIERR_NOT_MIDI_FILE},
        {"division 0", OneTrack(Notes(), 0), MCIERR_NOT_MIDI_FILE},
        {"event past the end of its track", straddling, MCIERR_NOT_MIDI_FILE},
        {"data byte after a meta event", OneTrack(afterMeta), MCIERR_NOT_MIDI_FILE},
        {"end of track with data", OneTrack(longEnd), MCIERR_NOT_MIDI_FILE},
        {"tempo of two bytes", OneTrack(shortTempo), MCIERR_NOT_MIDI_FILE},
        {"tempo 0", OneTrack(zeroTempo), MCIERR_NOT_MIDI_FILE},
        {"five-byte number", OneTrack(longNumber), MCIERR_NOT_MIDI_FILE},
        {"note number above 127", OneTrack(bigNote), MCIERR_NOT_MIDI_FILE},
        {"real-time message", OneTrack(realtime), MCIERR_NOT_MIDI_FILE},
        {"track longer than we play", OneTrack(endless), MCIERR_NOT_MIDI_FILE},
        {"junk chunk", junk, MCIERR_NOT_MIDI_FILE},
        {"RMID without data chunk", rmidNoData, MCIERR_NOT_MIDI_FILE},
        {"RMID with broken data", Smf::Rmid(good.substr(0, 20)), MCIERR_NOT_MIDI_FILE},
        {"SMPTE time", OneTrack(Notes(), 0xE728), MCIERR_UNSUPPORTED_MIDI_FILE},
        {"128 tracks", tooMany, MCIERR_UNSUPPORTED_MIDI_FILE},
        {"escaped system exclusive", OneTrack(escape), MCIERR_UNSUPPORTED_MIDI_FILE},
    };
}

TEST(MidiFileCheck, AnswersEachKindOfFile) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.Name);
        std::string smf;
        EXPECT_EQ(MidiFile::Check(c.Bytes, smf), c.Expected);
    }
}

TEST(MidiFileCheck, HandsOverTheSmfWithItsTrackChunksOnly) {
    const std::string song = Smf::Song(2);
    // Chunks of other kinds before, between and after the tracks, as karaoke files have.
    const std::string info = "XFIH" + Smf::Big(4, 4) + "abcd";
    const std::string tail = "XFKM" + Smf::Big(2, 4) + "xy";
    // The header chunk takes 14 bytes: type, length and six bytes of data. The search for the
    // second track starts at 4 to step over the first track's own MTrk.
    const std::string tracks = song.substr(14);
    const std::size_t second = tracks.find("MTrk", 4);
    const std::string mixed =
        song.substr(0, 14) + info + tracks.substr(0, second) + info + tracks.substr(second) + tail;
    const std::string cases[] = {song, Smf::Rmid(song), mixed, Smf::Rmid(mixed)};
    for (const std::string& file : cases) {
        std::string smf;
        ASSERT_EQ(MidiFile::Check(file, smf), MCIERR_NONE);
        EXPECT_EQ(smf, song);
    }
}

TEST(MidiFileLoad, ReadsFilesAndNamesWhatIsWrong) {
    TempDir dir;
    const std::string song = Smf::Song(2);
    WriteBytes(dir.File("song.mid"), song);
    WriteBytes(dir.File("song.rmi"), Smf::Rmid(song));
    WriteBytes(dir.File("text.mid"), "MThd? no, just text\n");
    ::mkdir(dir.File("folder.mid").c_str(), 0700);
    struct Load {
        std::string Path;
        MciError Expected;
    };
    // A folder counts as no MIDI file, not as unreadable. A path that leads through a regular file
    // and an empty path both count as not found.
    const Load loads[] = {
        {dir.File("song.mid"), MCIERR_NONE},
        {dir.File("song.rmi"), MCIERR_NONE},
        {dir.File("text.mid"), MCIERR_NOT_MIDI_FILE},
        {dir.File("folder.mid"), MCIERR_NOT_MIDI_FILE},
        {dir.File("missing.mid"), MCIERR_FILE_NOT_FOUND},
        {dir.File("song.mid/inside.mid"), MCIERR_FILE_NOT_FOUND},
        {"", MCIERR_FILE_NOT_FOUND},
    };
    for (const Load& load : loads) {
        SCOPED_TRACE(load.Path);
        std::string smf;
        EXPECT_EQ(MidiFile::Load(load.Path.c_str(), smf), load.Expected);
        if (load.Expected == MCIERR_NONE) {
            EXPECT_EQ(smf, song);
        }
    }
}

// Where a song should be: a pipe is not waited on, /dev/zero and /dev/urandom are not read, a
// file bigger than any song is not read either. Each gets its error at once.
TEST(MidiFileLoad, RefusesHostilePathsAtOnce) {
    TempDir dir;
    const auto hostile = MakeHostilePaths(dir, ".mid", 1LL << 40);
    // Pins the number of kinds: a new one would otherwise fall to the last branch below without
    // anyone choosing its error.
    ASSERT_EQ(hostile.size(), 6u);
    for (const HostilePath& path : hostile) {
        SCOPED_TRACE(path.Kind);
        const std::string kind = path.Kind;
        const MciError expected = kind == "oversized file"       ? MCIERR_UNSUPPORTED_MIDI_FILE
                                  : kind == "symbolic-link loop" ? MCIERR_FILE_UNREADABLE
                                                                 : MCIERR_NOT_MIDI_FILE;
        std::string smf;
        EXPECT_EQ(MidiFile::Load(path.Path.c_str(), smf), expected);
        // A refused file must leave nothing behind in the output string.
        EXPECT_TRUE(smf.empty());
    }
}

} // namespace
