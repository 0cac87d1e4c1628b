// The service's error texts and their byte limit.
#include "platform/mci/mci_error_text.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Calls WriteMciErrorText with a buffer on the stack and reads back what it wrote. A known code
// must give a non-empty UTF-8 text that no other code shares, and the answer true; any other code
// still leaves a readable text but answers false. The detail string must show up in the SoundFont
// text, and a detail too long for the buffer is cut to fit.
TEST(MciErrorText, EveryCodeHasATextOfItsOwn) {
    const MciError codes[] = {
        MCIERR_FILE_NOT_FOUND,        MCIERR_FILE_UNREADABLE, MCIERR_NOT_MIDI_FILE,
        MCIERR_UNSUPPORTED_MIDI_FILE, MCIERR_PATH_TOO_LONG,   MCIERR_NO_SOUNDFONT,
        MCIERR_BAD_SOUNDFONT,         MCIERR_NO_AUDIO_OUTPUT, MCIERR_UNKNOWN_DEVICE_TYPE,
        MCIERR_INVALID_DEVICE_ID,     MCIERR_FAILURE};
    std::string seen[std::size(codes)];
    for (std::size_t i = 0; i < std::size(codes); ++i) {
        char text[MciErrorTextLength];
        EXPECT_TRUE(WriteMciErrorText(codes[i], "", text, sizeof text)) << codes[i];
        seen[i] = text;
        EXPECT_FALSE(seen[i].empty());
        EXPECT_TRUE(Utf8::IsValid(seen[i]));
        // Looking back at the earlier texts covers each pair once: 11 codes make 55 comparisons.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(seen[i], seen[j]) << codes[i] << " and " << codes[j];
    }
}

TEST(MciErrorText, UnknownCodeGetsAGeneralTextAndFalse) {
    char text[MciErrorTextLength] = "x";
    EXPECT_FALSE(WriteMciErrorText(12345, "", text, sizeof text));
    EXPECT_GT(std::strlen(text), 0u);
    // MCIERR_NONE is no error, so it is answered like an unknown code.
    EXPECT_FALSE(WriteMciErrorText(MCIERR_NONE, "", text, sizeof text));
}

TEST(MciErrorText, SoundFontTextNamesThePlacesAndKeepsToTheLimit) {
    char text[MciErrorTextLength];
    WriteMciErrorText(MCIERR_NO_SOUNDFONT, "/a/b.sf2, /c/d.sf2", text, sizeof text);
    EXPECT_NE(std::string(text).find("/a/b.sf2, /c/d.sf2"), std::string::npos);

    // Long details are cut at the limit, between characters, always terminated.
    const std::string detail = std::string(300, 'x') + "曲";
    for (unsigned length : {1u, 2u, 5u, 40u, MciErrorTextLength}) {
        SCOPED_TRACE(length);
        // Eight bytes of 0x7F lie behind the limit. Without a terminator strlen would run on to
        // the string's own end and fail the check on used.
        std::string buffer(length + 8, '\x7F');
        WriteMciErrorText(MCIERR_NO_SOUNDFONT, detail, buffer.data(), length);
        const std::size_t used = std::strlen(buffer.c_str());
        EXPECT_LT(used, length);
        EXPECT_TRUE(Utf8::IsValid(std::string_view(buffer.data(), used)));
        EXPECT_EQ(buffer[length], '\x7F'); // nothing written past the limit
    }
}

} // namespace
