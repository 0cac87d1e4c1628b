// What the settings sheet reads of a SoundFont before it is loaded: the presets it holds, or
// why it cannot be used.
#include "platform/mci/soundfont_file.h"

#include "files.h"
#include "ordinary_user.h"
#include "sf2_builder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using Status = SoundFontFacts::Status;

// Each case's bytes go to a file of their own and are read back by path, so state and preset count
// come from the file's content. The paths after the loop have no such bytes behind them, and only
// their state is checked.
TEST(SoundFontFile, TellsThePresetsOrWhyTheFileCannotBeUsed) {
    TempDir dir;
    const std::string sf2 = Sf2::SoundFont({{0, 100, "A"}, {1, 50, "B"}, {16, 80, "C"}});
    struct Case {
        const char* Name;
        std::string Bytes;
        Status State;
        int Presets;
    };
    // Literals holding zero bytes are given their length, or the string would end at the first
    // zero: "MThd" and its four size bytes make 8. In the last case the RIFF size of 4 covers just
    // "sfbk", so the header is consistent and only the presets are lacking.
    const std::vector<Case> cases = {
        {"three presets", sf2, Status::Ok, 3},
        {"one preset", Sf2::SoundFont({{0, 100, "A"}}, "名前"), Status::Ok, 1},
        {"empty", "", Status::NotSoundFont, 0},
        {"a wave file", std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16), Status::NotSoundFont, 0},
        {"a MIDI file", std::string("MThd\x00\x00\x00\x06", 8), Status::NotSoundFont, 0},
        {"cut before the presets", sf2.substr(0, sf2.size() / 2), Status::NotSoundFont, 0},
        {"no preset table", "RIFF" + std::string("\x04\x00\x00\x00", 4) + "sfbk",
         Status::NotSoundFont, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const std::string path = dir.File(std::string(test.Name) + ".sf2");
        WriteBytes(path, test.Bytes);
        const SoundFontFacts facts = SoundFontFacts::Of(path);
        EXPECT_EQ(facts.State, test.State);
        EXPECT_EQ(facts.Presets, test.Presets);
    }
    EXPECT_EQ(SoundFontFacts::Of(dir.File("無い.sf2")).State, Status::Missing);
    EXPECT_EQ(SoundFontFacts::Of(dir.Path()).State, Status::NotSoundFont);
    // This device never runs out of zeros: a reader that went on to the end of the file would not
    // return.
    EXPECT_EQ(SoundFontFacts::Of("/dev/zero").State, Status::NotSoundFont);
}

TEST(SoundFontFile, AFileTheUserMayNotReadIsUnreadable) {
    // Root may read a file whatever its mode, so the check needs an ordinary user. An empty answer
    // means success; any other text shows up in the failed comparison.
    EXPECT_EQ(RunAsOrdinaryUser([](const std::string& folder) -> std::string {
                  const std::string path = folder + "/秘密.sf2";
                  // The content is a whole SoundFont, which leaves the mode as the only reason to
                  // refuse it.
                  WriteBytes(path, Sf2::SoundFont({{0, 100, "A"}}));
                  // 0200 leaves the owner write permission alone.
                  chmod(path.c_str(), 0200);
                  if (SoundFontFacts::Of(path).State != Status::Unreadable)
                      return "a file without read permission was not told unreadable";
                  return {};
              }),
              "");
}

} // namespace
