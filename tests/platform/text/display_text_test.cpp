#include "platform/text/display_text.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayText, ReadsUtf8AsUtf8) {
    EXPECT_EQ(DisplayText("曲のタイトル"), QString::fromUtf8("曲のタイトル"));
    EXPECT_EQ(DisplayText(""), QString());
}

TEST(DisplayText, ReadsOtherBytesAsShiftJis) {
    // "仮称" and the half-width katakana "ﾌｧｲﾙ" as a Windows program wrote them.
    EXPECT_EQ(DisplayText("\x89\xBC\x8F\xCC"), QString::fromUtf8("仮称"));
    EXPECT_EQ(DisplayText("MIDI DATA\xCC\xA7\xB2\xD9"), QString::fromUtf8("MIDI DATAﾌｧｲﾙ"));
    // CP932's own characters beyond plain Shift-JIS: a circled digit and the wave dash.
    EXPECT_EQ(DisplayText("\x87\x40\x81\x60"), QString::fromUtf8("①～"));
}

TEST(DisplayText, DecodedTextTakesTheCodeItIsGiven) {
    // A part of a Shift-JIS whole may be valid UTF-8 by itself: "ﾃｩ" is also "é".
    EXPECT_EQ(DecodedText("\xC3\xA9", false), QString::fromUtf8("ﾃｩ"));
    EXPECT_EQ(DecodedText("\xC3\xA9", true), QString::fromUtf8("é"));
    EXPECT_EQ(DecodedText("\x82\xA0", false), QString::fromUtf8("あ"));
    EXPECT_EQ(DecodedText("", false), QString());
}

TEST(DisplayText, TextBytesAreUtf8) {
    EXPECT_EQ(TextBytes(QString::fromUtf8("演奏リスト")), "演奏リスト");
}

TEST(DisplayText, PathsRoundTripAsBytes) {
    const std::string path = "/music/曲/song.mid";
    EXPECT_EQ(PathFromQt(PathToQt(path)), path);
}

} // namespace
