// The reset file's reader: which bytes hold which System Exclusive messages, and which files
// are refused, and why.
#include "sequencer/reset_file.h"

#include "files.h"
#include "reset_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include <vector>

namespace {

using ResetFiles::F0Event;
using ResetFiles::F7Event;
using ResetFiles::GmSystemOn;
using ResetFiles::GsReset;
using ResetFiles::RhythmOnChannel1;
using ResetFiles::XgSystemOn;
using Smf::Track;

// One row of the accepted files: the bytes of a whole file and the messages the reader must find
// in it, each with its F0 and its closing F7 and in the order they are to be sent.
struct Good {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Messages;
};

// Raw messages come first, then the same kinds of message inside MIDI files. A row is read on its
// own, so one can be added without touching the others.
std::vector<Good> GoodFiles() {
    // A GS reset split over two packets: the F0 one is left open, an F7 one ends it.
    const std::string reset = GsReset();
    // The eleven bytes F0 41 10 42 12 40 00 7F 00 41 F7 are cut after the fifth, so the reader has
    // to join two events into one message.
    Track split;
    // The length byte counts what follows it and not the F0 status: 4 covers 41 10 42 12. No F7 is
    // among them, which leaves the message open.
    split.Event(0, Smf::Bytes({0xF0, 0x04}) + reset.substr(1, 4));
    // The other 11 - 5 = 6 bytes are 40 00 7F 00 41 F7. The F7 at the front is the event's status
    // and must not end up in the message; the one that closes it is the last data byte.
    split.Event(5, Smf::Bytes({0xF7}) + Smf::Number(static_cast<std::uint32_t>(reset.size() - 5)) +
                       reset.substr(5));
    split.End();
    // Channel events with running status, a program change, meta events and an escape that
    // holds no System Exclusive (a real-time byte) around the messages.
    Track busy;
    // The bytes 10 and 64 come without a status byte and take that of the control change before
    // them. A reader that wants a status in front of each event would lose its place here.
    busy.Control(0, 0, 7, 100).Event(0, Smf::Bytes({10, 64})).Program(0, 1, 5);
    // The escape carries the single byte F8. It stands right after a finished message, so it must
    // neither be added to that message nor be counted as one of its own.
    busy.Event(0, F0Event(GmSystemOn())).Event(0, Smf::Bytes({0xF7, 0x01, 0xF8}));
    busy.Meta(0, 0x01, "reset").Event(0, Smf::Bytes({0xD0, 40, 0xE0, 0, 64}));
    // With no message left open, an F7 event can carry a whole message, F0 included. This is the
    // second form the row is there for.
    busy.Event(0, F7Event(RhythmOnChannel1())).End();
    // Each of the two tracks holds one message at time 0, so the expected order, first and then
    // second, is that of the track chunks.
    Track first;
    first.Event(0, F0Event(GsReset())).End();
    Track second;
    second.Event(0, F0Event(RhythmOnChannel1())).End();
    // The end of the track ends it: what follows in the chunk is not read.
    Track ended;
    // The three bytes after the end would read as an F0 event of 0x7F = 127 bytes with no data
    // behind it. Reading on would run past the chunk and get the file refused.
    ended.Event(0, F0Event(XgSystemOn())).End().Raw(Smf::Bytes({0x00, 0xF0, 0x7F}));
    // In the raw rows the messages stand back to back with no MIDI header. F0 F7 holds no data and
    // is dropped without stopping the search. The chunk of another kind gives its length as 2, so
    // the reader must step over the two dashes to reach the one track the header counts.
    return {
        {"raw, one message", GsReset(), {GsReset()}},
        {"raw, three messages",
         ResetFiles::Raw({GmSystemOn(), GsReset(), RhythmOnChannel1()}),
         {GmSystemOn(), GsReset(), RhythmOnChannel1()}},
        {"raw, an empty message passed over",
         Smf::Bytes({0xF0, 0xF7}) + XgSystemOn(),
         {XgSystemOn()}},
        {"format 0", ResetFiles::Smf0({GmSystemOn(), GsReset()}), {GmSystemOn(), GsReset()}},
        {"a message in two packets", Smf::File({split}, 96, 0), {GsReset()}},
        {"among other events, the F0 and F7 forms",
         Smf::File({busy}, 96, 0),
         {GmSystemOn(), RhythmOnChannel1()}},
        {"two tracks, in file order", Smf::File({first, second}), {GsReset(), RhythmOnChannel1()}},
        {"after the end of track", Smf::File({ended}), {XgSystemOn()}},
        {"an RMID file", Smf::Rmid(ResetFiles::Smf0({GsReset()})), {GsReset()}},
        {"a chunk of another kind",
         Smf::Header(1, 1, 96) + "XFIH" + Smf::Big(2, 4) + "--" + first.Chunk(),
         {GsReset()}},
    };
}

TEST(ResetFileReader, TakesEveryMessageOfBothFormsInFileOrder) {
    for (const Good& file : GoodFiles()) {
        SCOPED_TRACE(file.Name);
        const ResetFileContents contents = ParseResetFile(file.Bytes);
        EXPECT_EQ(contents.Status, ResetFileStatus::Ok);
        // Comparing whole lists checks the number, the order and the bytes together: a message too
        // many fails as surely as a lost F7.
        EXPECT_EQ(contents.Messages, file.Messages);
    }
}

// One row of the refused files, with the reason the reader must give for it.
struct Bad {
    const char* Name;
    std::string Bytes;
    ResetFileStatus Status;
};

// Most rows have a single fault in otherwise good bytes, so that the status can be put down to
// that fault.
std::vector<Bad> BadFiles() {
    const std::string reset = GsReset();
    Track open;
    // The same first packet as in the split message above, but the track ends before an F7
    // arrives.
    open.Event(0, Smf::Bytes({0xF0, 0x04}) + reset.substr(1, 4)).End();
    Track overrun;
    // The length says 0x40 = 64 bytes and only the 10 after the F0 are there. No end of track is
    // added, since the event has already claimed more than the chunk holds.
    overrun.Event(0, Smf::Bytes({0xF0, 0x40}) + reset.substr(1));
    Track twice;
    // The first event leaves 7E 7F open and the next starts with F0 again. The complete reset that
    // follows must not save the file.
    twice.Event(0, Smf::Bytes({0xF0, 0x02, 0x7E, 0x7F})).Event(0, F0Event(GsReset())).End();
    Track stray;
    // Between F0 and F7 only bytes below 0x80 are data; 0x90 has its top bit set and breaks the
    // message.
    stray.Event(0, F0Event(Smf::Bytes({0xF0, 0x7E, 0x90, 0xF7}))).End();
    Track notes;
    // A sound song that serves twice: whole, it has no message to send; under a header that counts
    // two tracks, it is a file with one track missing.
    notes.Program(0, 0, 1).NoteOn(0, 0, 60).NoteOff(96, 0, 60).End();
    Track noStatus;
    // 0x40 is a data byte, and as the first event of the track it has no earlier status to fall
    // back on.
    noStatus.Event(0, Smf::Bytes({0x40, 0x40})).End();
    // The cut header needs its explicit length of 9, as its zero bytes would end a plain literal
    // early; it promises 6 bytes of data and has 1. The row over 64 KiB is one well-formed message
    // of 1 + 65535 + 1 = 65537 bytes, so size alone refuses it. Files with only empty messages are
    // sound but useless, hence NoSysEx and not NotResetFile.
    return {
        {"empty", "", ResetFileStatus::NotResetFile},
        {"text", "F0 41 10 42 12 40 00 7F 00 41 F7\n", ResetFileStatus::NotResetFile},
        {"raw, cut short", reset.substr(0, reset.size() - 1), ResetFileStatus::NotResetFile},
        {"raw, the second message cut short", reset + reset.substr(0, 6),
         ResetFileStatus::NotResetFile},
        {"raw, bytes after the messages", reset + "x", ResetFileStatus::NotResetFile},
        {"raw, a status byte inside a message", Smf::Bytes({0xF0, 0x7E, 0x80, 0xF7}),
         ResetFileStatus::NotResetFile},
        {"a message never ended", Smf::File({open}), ResetFileStatus::NotResetFile},
        {"an event past its track", Smf::File({overrun}), ResetFileStatus::NotResetFile},
        {"a message begun before the last ended", Smf::File({twice}),
         ResetFileStatus::NotResetFile},
        {"a status byte inside a message", Smf::File({stray}), ResetFileStatus::NotResetFile},
        {"a data byte with no status", Smf::File({noStatus}), ResetFileStatus::NotResetFile},
        {"a track missing", Smf::Header(1, 2, 96) + notes.Chunk(), ResetFileStatus::NotResetFile},
        {"a header cut short", std::string("MThd\0\0\0\6\0", 9), ResetFileStatus::NotResetFile},
        {"an RMID file with no data", "RIFF" + Smf::Little32(4) + "RMID",
         ResetFileStatus::NotResetFile},
        {"a song with no System Exclusive", Smf::File({notes}), ResetFileStatus::NoSysEx},
        {"only empty messages", Smf::Bytes({0xF0, 0xF7, 0xF0, 0xF7}), ResetFileStatus::NoSysEx},
        {"over 64 KiB",
         Smf::Bytes({0xF0}) + std::string(64 * 1024 - 1, '\x10') + Smf::Bytes({0xF7}),
         ResetFileStatus::TooLarge},
    };
}

TEST(ResetFileReader, RefusesAFileThatIsBrokenAnywhereAndSaysWhy) {
    for (const Bad& file : BadFiles()) {
        SCOPED_TRACE(file.Name);
        const ResetFileContents contents = ParseResetFile(file.Bytes);
        EXPECT_EQ(contents.Status, file.Status);
        // Several rows hold a complete message before the fault, such as a reset followed by an x.
        // The reader must drop what it has already gathered.
        EXPECT_TRUE(contents.Messages.empty()) << "nothing of a refused file is sent";
    }
}

TEST(ResetFileReader, AFileOfExactly64KiBIsRead) {
    // 1 + 65534 + 1 = 65536 bytes, the limit itself. With the 65537 bytes refused above, this pins
    // the comparison to "greater than".
    const std::string message =
        Smf::Bytes({0xF0}) + std::string(64 * 1024 - 2, '\x10') + Smf::Bytes({0xF7});
    ASSERT_EQ(message.size(), MaxResetFileSize);
    const ResetFileContents contents = ParseResetFile(message);
    EXPECT_EQ(contents.Status, ResetFileStatus::Ok);
    ASSERT_EQ(contents.Messages.size(), 1u);
    EXPECT_EQ(contents.Messages[0].size(), MaxResetFileSize);
}

TEST(ResetFileReader, ReadsFilesByTheirBytesWhateverTheirNames) {
    TempDir dir;
    // Names as users' own: Japanese in UTF-8, Shift-JIS bytes, a .mid that is raw SysEx.
    const std::string utf8 = dir.File("GSリセット.syx");
    // 0x83 cannot begin a character in UTF-8, so this name survives only if the path is passed on
    // as plain bytes with no conversion.
    const std::string sjis = dir.File("\x83\x8A\x83\x5A\x83\x62\x83\x67.mid");
    const std::string misnamed = dir.File("reset.mid");
    // The contents are crossed with the endings on purpose: one .mid holds a MIDI file and the
    // other a raw message, so the ending cannot be what decides.
    WriteBytes(utf8, ResetFiles::Raw({GsReset(), RhythmOnChannel1()}));
    WriteBytes(sjis, ResetFiles::Smf0({GmSystemOn()}));
    WriteBytes(misnamed, XgSystemOn());
    EXPECT_EQ(ReadResetFile(utf8.c_str()).Messages,
              (std::vector<std::string>{GsReset(), RhythmOnChannel1()}));
    EXPECT_EQ(ReadResetFile(sjis.c_str()).Messages, std::vector<std::string>{GmSystemOn()});
    EXPECT_EQ(ReadResetFile(misnamed.c_str()).Messages, std::vector<std::string>{XgSystemOn()});
}

TEST(ResetFileReader, AFileThatCannotBeReadIsToldApart) {
    TempDir dir;
    const std::string big = dir.File("big.syx");
    // Two bytes over 1 MiB and well formed, so it can be refused only for its size.
    WriteBytes(big, Smf::Bytes({0xF0}) + std::string(1024 * 1024, '\x10') + Smf::Bytes({0xF7}));
    const std::string pipe = dir.File("pipe.syx");
    // Opening a pipe to read normally blocks until someone opens it to write. If the pipe could
    // not be made, its row would test a missing file instead, so the test stops here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Missing means that no file is found under the path, an empty one included. Unreadable means
    // that something is there but it is not an ordinary file.
    const struct {
        const char* Name;
        std::string Path;
        ResetFileStatus Status;
    } cases[] = {
        {"missing", dir.File("missing.syx"), ResetFileStatus::Missing},
        {"in a missing folder", dir.File("none/reset.syx"), ResetFileStatus::Missing},
        {"no name", "", ResetFileStatus::Missing},
        {"a folder", dir.Path(), ResetFileStatus::Unreadable},
        // Read without waiting for a writer that never comes.
        {"a named pipe", pipe, ResetFileStatus::Unreadable},
        {"1 MiB", big, ResetFileStatus::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const ResetFileContents contents = ReadResetFile(c.Path.c_str());
        EXPECT_EQ(contents.Status, c.Status);
        EXPECT_TRUE(contents.Messages.empty());
    }
    // Kept out of the table because its std::string paths cannot hold a null pointer.
    EXPECT_EQ(ReadResetFile(nullptr).Status, ResetFileStatus::Missing);
}

TEST(ResetFileReader, DescribesWhatAFileHoldsInTheUsersWords) {
    // Filled in by hand, so the wording is tested without the reader. The 2 in the text is the
    // number of messages.
    ResetFileContents good;
    good.Status = ResetFileStatus::Ok;
    good.Messages = {GsReset(), RhythmOnChannel1()};
    EXPECT_EQ(DescribeResetFile(good), "SysEx メッセージ 2 個");
    const struct {
        ResetFileStatus Status;
        const char* Text;
    } cases[] = {
        {ResetFileStatus::Missing, "ファイルが見つかりません"},
        {ResetFileStatus::Unreadable, "ファイルを読み込めません"},
        {ResetFileStatus::TooLarge, "ファイルが大きすぎます（64 KiB まで）"},
        {ResetFileStatus::NotResetFile,
         "MIDI ファイルでも SysEx ファイルでもないか、ファイルが壊れています"},
        {ResetFileStatus::NoSysEx, "SysEx メッセージがありません"},
    };
    for (const auto& c : cases) {
        // No messages are put in: for a refused file the status alone picks the text.
        ResetFileContents contents;
        contents.Status = c.Status;
        EXPECT_EQ(DescribeResetFile(contents), c.Text);
    }
}

TEST(ResetFileReader, TheExampleFilesHoldAGsResetAndAGmSystemOn) {
    TempDir dir;
    // Runs the program that makes the example files, with the temporary folder as its argument.
    // The single quotes keep the shell from splitting the path at a space.
    const std::string command =
        std::string(SONAVERT_MAKE_RESET_FILES) + " '" + dir.Path() + "' > /dev/null";
    // A failed run would leave no files, and the checks below would then blame the reader.
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadResetFile(dir.File("gs-reset.syx").c_str()).Messages,
              std::vector<std::string>{GsReset()});
    EXPECT_EQ(ReadResetFile(dir.File("gm-system-on.syx").c_str()).Messages,
              std::vector<std::string>{GmSystemOn()});
}

} // namespace
