// TMIDI sending the reset file on a recording stand-in of the service: the file's messages
// in order on the MIDI output, read anew each time, and a file that cannot be used told once.
#include "t_midi_fixture.h"

#include "reset_files.h"

#include "files.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Calls = std::vector<std::string>;

// Adds real files to the fixture, because the reset file is read from disk while the MIDI output
// is only recorded.
class TMidiResetFileTest : public TMidiFixture {
protected:
    // Returns the full path, which is what SendResetFile takes.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = Dir.File(name);
        WriteBytes(path, bytes);
        return path;
    }

    TempDir Dir;
};

TEST_F(TMidiResetFileTest, SendsEachMessageInFileOrderOnTheOutput) {
    const std::string syx =
        Write("gs.syx", ResetFiles::Raw({ResetFiles::GsReset(), ResetFiles::RhythmOnChannel1()}));
    const std::string mid = Write("gm.mid", ResetFiles::Smf0({ResetFiles::GmSystemOn()}));
    Midi->SendResetFile(syx.c_str());
    // Both messages go out between one open and one close. The 3 is the handle the recorder gave
    // for the output, and Take also empties the record, so the next check sees only new calls.
    EXPECT_EQ(Service.Take(),
              (Calls{"midiOutOpen", "midiOutLongMsg 3 F0 41 10 42 12 40 00 7F 00 41 F7",
                     "midiOutLongMsg 3 F0 41 10 42 12 40 11 15 02 18 F7", "midiOutClose 3"}));
    Midi->SendResetFile(mid.c_str());
    EXPECT_EQ(Service.Take(),
              (Calls{"midiOutOpen", "midiOutLongMsg 3 F0 7E 7F 09 01 F7", "midiOutClose 3"}));
    EXPECT_TRUE(Boxes.empty());
    EXPECT_FALSE(Midi->IsOpen) << "the device is left alone";
}

TEST_F(TMidiResetFileTest, TheFileIsReadAnewEachTime) {
    const std::string path = Write("reset.syx", ResetFiles::GmSystemOn());
    Midi->SendResetFile(path.c_str());
    // Three calls: open, one message, close.
    EXPECT_EQ(Service.Take().size(), 3u);
    // The same path now holds other contents. A reader that remembered the file by its path would
    // send the old single message again.
    WriteBytes(path, ResetFiles::Raw({ResetFiles::XgSystemOn(), ResetFiles::GmSystemOn()}));
    Midi->SendResetFile(path.c_str());
    EXPECT_EQ(Service.Take(), (Calls{"midiOutOpen", "midiOutLongMsg 3 F0 43 10 4C 00 00 7E 00 F7",
                                     "midiOutLongMsg 3 F0 7E 7F 09 01 F7", "midiOutClose 3"}));
}

TEST_F(TMidiResetFileTest, AFileThatCannotBeUsedSendsNothingAndIsToldOnceInTheDevicesLife) {
    const std::string missing = Dir.File("リセット.syx");
    // The second unusable file fails for another reason than the missing one, which matters in the
    // loop below.
    const std::string text = Write("notes.syx", "GS reset\n");
    const std::string good = Write("good.syx", ResetFiles::GsReset());
    Midi->SendResetFile(missing.c_str());
    EXPECT_TRUE(Service.Take().empty());
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Owner, &Window);
    EXPECT_EQ(Boxes[0].Caption, "Sonavert");
    EXPECT_EQ(Boxes[0].Style, MB_ICONWARNING);
    // The reason in brackets is the one for a missing file, followed by the path and the news that
    // the song plays all the same.
    EXPECT_EQ(Boxes[0].Text, "リセットファイルを使えません（ファイルが見つかりません）\n" +
                                 missing + "\n曲はリセットファイルを送らずに演奏します");
    // Even turns use the text file and odd ones the missing file. Neither a new path nor a new
    // reason may bring up a second box.
    for (int song = 0; song < 10; ++song) {
        Midi->SendResetFile(song % 2 ? missing.c_str() : text.c_str());
        EXPECT_TRUE(Service.Take().empty());
    }
    EXPECT_EQ(Boxes.size(), 1u) << "never a box a song";
    // Having told of a bad file must not switch the sending off: open, message and close make
    // three calls again.
    Midi->SendResetFile(good.c_str());
    EXPECT_EQ(Service.Take().size(), 3u) << "a good file is sent again";
}

TEST_F(TMidiResetFileTest, NoOutputNothingSent) {
    const std::string path = Write("reset.syx", ResetFiles::GsReset());
    // The open fails, so there is no handle to send to or to close, and the open stays the only
    // call.
    Service.OutputOpenResult = MCIERR_NO_AUDIO_OUTPUT;
    Midi->SendResetFile(path.c_str());
    EXPECT_EQ(Service.Take(), (Calls{"midiOutOpen"}));
    EXPECT_TRUE(Boxes.empty()) << "the song's open tells of the missing output";
}

} // namespace
