// TMIDI against a recording stand-in of the service: each operation sends exactly its
// commands, in order, and keeps its fields as the player controller relies on.
#include "t_midi_fixture.h"

#include "files.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>

namespace {

using Calls = std::vector<std::string>;

// Adds the two steps that many tests share: a song already playing and a check of the one warning
// shown.
class TMidiTest : public TMidiFixture {
protected:
    // Opens /songs/a.mid as device 7 and forgets the calls.
    void StartSong() {
        // A failed ASSERT leaves only this helper and not the test that called it.
        ASSERT_TRUE(Midi->PlayFile("/songs/a.mid"));
        Service.Take();
    }

    // Expects exactly one box since the test began, or since Boxes was last cleared.
    void ExpectWarning(const std::string& text, const std::string& caption) {
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Owner, &Window);
        EXPECT_EQ(Boxes[0].Text, text);
        EXPECT_EQ(Boxes[0].Caption, caption);
        EXPECT_EQ(Boxes[0].Style, MB_ICONWARNING);
    }
};

TEST_F(TMidiTest, StartsClosedWithEmptyBuffersAndNoCalls) {
    EXPECT_EQ(Midi->NotifyWindow, &Window);
    EXPECT_FALSE(Midi->IsOpen);
    EXPECT_FALSE(Midi->IsPaused);
    EXPECT_STREQ(Midi->FileName.get(), "");
    EXPECT_STREQ(Midi->TitleBuffer.get(), "");
    // Creating the object must not touch the service yet.
    EXPECT_TRUE(Service.Calls.empty());
}

TEST_F(TMidiTest, PlayFileOpensAndPlaysWithANoticeToTheWindow) {
    EXPECT_TRUE(Midi->PlayFile("/songs/a.mid"));
    // The recorder writes "window" for the fixture's own window and "other" for a different one,
    // so the last word shows who gets the notice.
    EXPECT_EQ(Service.Take(), (Calls{"open sequencer /songs/a.mid", "play 7 window"}));
    EXPECT_TRUE(Midi->IsOpen);
    EXPECT_FALSE(Midi->IsPaused);
    EXPECT_EQ(Midi->DeviceId, 7u);
    EXPECT_STREQ(Midi->FileName.get(), "/songs/a.mid");
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(TMidiTest, ASecondPlayFileWhileOpenIsRefusedButKeepsTheNewPath) {
    StartSong();
    EXPECT_FALSE(Midi->PlayFile("/songs/b.mid"));
    EXPECT_TRUE(Service.Take().empty()) << "the song goes on";
    // The path is stored before the refusal, so after such a call FileName need not name the song
    // that is playing.
    EXPECT_STREQ(Midi->FileName.get(), "/songs/b.mid");
    EXPECT_TRUE(Midi->IsOpen);
    EXPECT_FALSE(Midi->Play());
    EXPECT_TRUE(Service.Take().empty());
}

TEST_F(TMidiTest, AFailedOpenShowsTheServiceTextAndStaysClosed) {
    // The results are used up one per call; once the list is empty, calls succeed again.
    Service.OpenResults = {MCIERR_FILE_NOT_FOUND};
    EXPECT_FALSE(Midi->PlayFile("/songs/gone.mid"));
    // Neither a play nor a close follows, because the failed open gave no device.
    EXPECT_EQ(Service.Take(), (Calls{"open sequencer /songs/gone.mid", "errortext 257 255"}));
    ExpectWarning("error 257", "/songs/gone.mid");
    EXPECT_FALSE(Midi->IsOpen);
    EXPECT_EQ(Midi->DeviceId, 0u);
}

TEST_F(TMidiTest, AFailedPlayShowsTheTextAndClosesTheDeviceAgain) {
    Service.PlayResults = {MCIERR_FAILURE};
    EXPECT_FALSE(Midi->PlayFile("/songs/a.mid"));
    // Device 7 was already open when the play failed. It is closed again after the error text is
    // fetched, or it would stay open with IsOpen false.
    EXPECT_EQ(Service.Take(), (Calls{"open sequencer /songs/a.mid", "play 7 window",
                                     "errortext 266 255", "close 7"}));
    ExpectWarning("error 266", "/songs/a.mid");
    EXPECT_FALSE(Midi->IsOpen);
    // The number remains after the close, so a nonzero DeviceId does not prove that a device is
    // open.
    EXPECT_EQ(Midi->DeviceId, 7u);
}

TEST_F(TMidiTest, OpenAndPlayNamesTheWindowItIsGivenAndLeavesIsOpenAlone) {
    QWidget other;
    EXPECT_EQ(Midi->OpenAndPlay(&other, "/songs/a.mid"), MCIERR_NONE);
    EXPECT_EQ(Service.Take(), (Calls{"open sequencer /songs/a.mid", "play 7 other"}));
    // Setting IsOpen is the work of PlayFile. A caller of OpenAndPlay has to go by the code it
    // returns.
    EXPECT_FALSE(Midi->IsOpen);
    Service.OpenResults = {MCIERR_NOT_MIDI_FILE};
    EXPECT_EQ(Midi->OpenAndPlay(&other, "/songs/b.mid"), MCIERR_NOT_MIDI_FILE);
    ExpectWarning("error 259", "/songs/b.mid");
}

TEST_F(TMidiTest, CloseSendsOneCloseOnlyWhenOpen) {
    Midi->Close();
    EXPECT_TRUE(Service.Take().empty());
    StartSong();
    // Paused first, so that the check of IsPaused below shows that Close clears it.
    Midi->Pause();
    Service.Take();
    Midi->Close();
    EXPECT_EQ(Service.Take(), (Calls{"close 7"}));
    EXPECT_FALSE(Midi->IsOpen);
    EXPECT_FALSE(Midi->IsPaused);
    EXPECT_EQ(Midi->DeviceId, 7u) << "the id keeps its last value";
    // IsOpen is what guards the command: the id is still 7, yet no second close goes out.
    Midi->Close();
    EXPECT_TRUE(Service.Take().empty());
}

TEST_F(TMidiTest, PauseTwicePausesThenResumesWithOneCommandEach) {
    StartSong();
    // The answer is the new state: true for paused, false for resumed.
    EXPECT_TRUE(Midi->Pause());
    EXPECT_EQ(Service.Take(), (Calls{"pause 7"}));
    EXPECT_FALSE(Midi->Pause());
    // Resuming is a play that names the window again, so the end of the song is still reported to
    // it.
    EXPECT_EQ(Service.Take(), (Calls{"play 7 window"}));
    EXPECT_TRUE(Midi->IsOpen);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(TMidiTest, PauseWhileClosedFlipsIsPausedAndTheNextSongResumesOnItsFirstPause) {
    // Pause does not look at IsOpen. No song has been opened yet, so the id sent is 0.
    EXPECT_TRUE(Midi->Pause());
    EXPECT_EQ(Service.Take(), (Calls{"pause 0"})) << "sent to the last id, answer ignored";
    EXPECT_TRUE(Midi->IsPaused);
    EXPECT_TRUE(Midi->PlayFile("/songs/a.mid"));
    EXPECT_TRUE(Midi->IsPaused) << "only a Close that finds the device open clears it";
    Service.Take();
    // IsPaused was still true from the pause while closed, so this call flips it to false and
    // sends a play to a song that is already playing.
    EXPECT_FALSE(Midi->Pause());
    EXPECT_EQ(Service.Take(), (Calls{"play 7 window"}));
}

TEST_F(TMidiTest, AFailedResumeShowsTheTextClosesTheDeviceAndKeepsIsOpen) {
    StartSong();
    Midi->Pause();
    Service.Take();
    Service.PlayResults = {MCIERR_FAILURE};
    EXPECT_FALSE(Midi->Pause());
    // A failed resume takes the same path as a failed first play: fetch the text, show it, close
    // the device.
    EXPECT_EQ(Service.Take(), (Calls{"play 7 window", "errortext 266 255", "close 7"}));
    ExpectWarning("error 266", "/songs/a.mid");
    EXPECT_TRUE(Midi->IsOpen);
    // The flag is flipped whatever the play answers, so Pause's false means "no longer paused" and
    // not "failed".
    EXPECT_FALSE(Midi->IsPaused);
    Service.PlayResults = {MCIERR_FAILURE};
    EXPECT_FALSE(Midi->Resume()) << "Resume answers the play's result";
    // The single queued failure went to the call before, so this one succeeds.
    EXPECT_TRUE(Midi->Resume());
}

TEST_F(TMidiTest, RestartClosesAndPlaysTheSameFileFromItsBeginning) {
    // With no song open there is nothing to start again, and no command is sent.
    Midi->Restart();
    EXPECT_TRUE(Service.Take().empty());
    StartSong();
    Midi->Restart();
    // The close has to come first, since PlayFile refuses while a device is open. The recorder
    // numbers devices upwards, so the new one is 8.
    EXPECT_EQ(Service.Take(), (Calls{"close 7", "open sequencer /songs/a.mid", "play 8 window"}));
    EXPECT_TRUE(Midi->IsOpen);
    EXPECT_EQ(Midi->DeviceId, 8u);
}

TEST_F(TMidiTest, ResetOutputOpensResetsAndClosesTheMapperWhateverTheState) {
    // The reset uses an output handle of its own, 3, and never the song's device 7. That is why it
    // works in any state and changes none of the fields checked below.
    const Calls reset = {"midiOutOpen", "midiOutReset 3", "midiOutClose 3"};
    Midi->ResetOutput();
    EXPECT_EQ(Service.Take(), reset);
    StartSong();
    Midi->Pause();
    Service.Take();
    Midi->ResetOutput();
    EXPECT_EQ(Service.Take(), reset);
    EXPECT_TRUE(Midi->IsOpen);
    EXPECT_TRUE(Midi->IsPaused);
    EXPECT_EQ(Midi->DeviceId, 7u);
    // Without a handle the reset and the close are left out, and no box is shown.
    Service.OutputOpenResult = MCIERR_NO_AUDIO_OUTPUT;
    Midi->ResetOutput();
    EXPECT_EQ(Service.Take(), (Calls{"midiOutOpen"})) << "nothing to reset or close";
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(TMidiTest, DestroyingTheDeviceClosesAnOpenSong) {
    StartSong();
    // The destructor closes the device if the owner did not.
    Midi.reset();
    EXPECT_EQ(Service.Take(), (Calls{"close 7"}));
    Midi = std::make_unique<TMIDI>(&Window, FluidService);
    // Never opened, so nothing may be sent on destruction.
    Midi.reset();
    EXPECT_TRUE(Service.Take().empty());
}

TEST_F(TMidiTest, APathTooLongForFileNameIsNeverCutIntoAnotherPath) {
    // 7 + 300 + 4 = 311 characters, more than FileName can hold.
    const std::string path = "/songs/" + std::string(300, 'x') + ".mid";
    EXPECT_FALSE(Midi->PlayFile(path.c_str()));
    // Only the error text is asked for. Opening the shortened path could have played some other
    // file.
    EXPECT_EQ(Service.Take(), (Calls{"errortext 261 255"})) << "nothing is opened";
    ExpectWarning("error 261", path);
    // FileName does get the shortened path, with one place kept for the closing zero. The warning
    // above shows the full path, so it cannot have come from this buffer.
    EXPECT_EQ(std::strlen(Midi->FileName.get()), TMIDI::PathBufferSize - 1);
    EXPECT_FALSE(Midi->IsOpen);
    // 1 + (PathBufferSize - 2) characters and the closing zero fill the buffer exactly: the
    // longest path that is still opened.
    const std::string longest = "/" + std::string(TMIDI::PathBufferSize - 2, 'y');
    EXPECT_TRUE(Midi->PlayFile(longest.c_str()));
    EXPECT_EQ(Service.Take(), (Calls{"open sequencer " + longest, "play 7 window"}));
}

TEST_F(TMidiTest, GetSongTitleFillsTitleBufferAndLeavesTheDeviceAlone) {
    TempDir dir;
    const std::string named = dir.File("named.mid");
    // The length of 35 is given because the zero bytes would end the literal early: 14 for the
    // header, 8 for the start of the track and 0x0D = 13 for its events.
    WriteBytes(named, std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0MTrk\0\0\0\x0D"
                                  "\x00\xFF\x03\x05Title\x00\xFF\x2F\x00",
                                  35));
    StartSong();
    EXPECT_STREQ(Midi->GetSongTitle(named.c_str()), "Title");
    // This compares pointers: the result is the buffer itself, so the next call overwrites it.
    // Copy a title that has to last.
    EXPECT_EQ(Midi->GetSongTitle(named.c_str()), Midi->TitleBuffer.get());
    // A file that cannot be read empties the buffer, so the title from before does not linger.
    EXPECT_STREQ(Midi->GetSongTitle(dir.File("missing.mid").c_str()), "");
    EXPECT_TRUE(Service.Take().empty());
    EXPECT_TRUE(Midi->IsOpen);
}

} // namespace
