/*
 * Checks how byte strings are judged to be UTF-8, and where a text may be cut to fit a limit in
 * bytes. Utf8::CutPoint answers the number of leading bytes to keep, which falls at or below the
 * limit and between two characters. Tables of named cases feed the parameterised tests, while the
 * cuts in UTF-8 text are spelled out one by one.
 */
#include "platform/text/utf8.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct ValidCase {
    // GoogleTest makes this part of the test's name, so it must be unique in its table and hold
    // only letters, digits and underscores.
    const char* Name;
    std::string Bytes;
    bool Valid;
};

class Utf8Valid : public testing::TestWithParam<ValidCase> {};

TEST_P(Utf8Valid, TellsWellFormedFromBroken) {
    EXPECT_EQ(Utf8::IsValid(GetParam().Bytes), GetParam().Valid);
}

// The broken cases sit on the edges of the encoding: C0 AF spells "/" in two bytes where one is
// enough, ED A0 80 would be U+D800, the first surrogate, and F4 90 80 80 would be U+110000, one
// past the last code point.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8Valid,
                         testing::Values(ValidCase{"Empty", "", true},
                                         ValidCase{"Ascii", "Rock.mid", true},
                                         ValidCase{"Japanese", "曲のタイトル", true},
                                         ValidCase{"FourBytes", "\xF0\x9F\x8E\xB5", true},
                                         ValidCase{"ShiftJis", "\x89\xBC\x8F\xCC", false},
                                         ValidCase{"Overlong", "\xC0\xAF", false},
                                         ValidCase{"Surrogate", "\xED\xA0\x80", false},
                                         ValidCase{"AboveUnicode", "\xF4\x90\x80\x80", false},
                                         ValidCase{"CutShort", "\xE6\x9B", false},
                                         ValidCase{"LoneContinuation", "a\x80", false}),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST(Utf8CutPoint, NeverSplitsACharacter) {
    const std::string text = "ab曲曲"; // 2 + 3 + 3 bytes
    EXPECT_EQ(Utf8::CutPoint(text, 8), 8u);
    // The second 曲 takes bytes 5 to 7, so a limit of 7 would lose its last byte and the cut falls
    // back to 5.
    EXPECT_EQ(Utf8::CutPoint(text, 7), 5u);
    EXPECT_EQ(Utf8::CutPoint(text, 5), 5u);
    EXPECT_EQ(Utf8::CutPoint(text, 4), 2u);
}

TEST(Utf8CutPoint, ACharacterPastTheEndOfTheBytesIsLeftOut) {
    // Bytes read up to a limit may end inside a character; the cut still falls before it.
    EXPECT_EQ(Utf8::CutPoint("ab\xE6\x9B", 3), 2u);
    // Here the character is complete, but the limit admits only two of its three bytes.
    EXPECT_EQ(Utf8::CutPoint("ab\xE6\x9B\x8C", 4), 2u);
}

struct ShiftJisCut {
    const char* Name;
    std::string Bytes;
    std::size_t Limit;
    std::size_t Cut;
};

class Utf8ShiftJisCut : public testing::TestWithParam<ShiftJisCut> {};

// Bytes that are not UTF-8 are Shift-JIS: a lead byte (0x81-0x9F, 0xE0-0xFC) is never kept
// without its second byte, whose range overlaps ASCII and the half-width katakana.
TEST_P(Utf8ShiftJisCut, NeverLeavesALeadByteAlone) {
    EXPECT_EQ(Utf8::CutPoint(GetParam().Bytes, GetParam().Limit), GetParam().Cut);
}

// Characters have to be paired from the start of the text. In 8F 89 8F 89 the first two bytes are
// one character, so a limit of 3 leaves the second 8F alone and the cut is 2; the 89 before it
// looks like a lead byte too, but is already used up.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ShiftJisCut,
    testing::Values(ShiftJisCut{"BetweenCharacters", "\x89\xBC\x8F\xCC", 2, 2},
                    ShiftJisCut{"InsideACharacter", "\x89\xBC\x8F\xCC", 3, 2},
                    ShiftJisCut{"SecondByteLooksLikeALead", "\x8F\x89\x8F\x89", 3, 2},
                    ShiftJisCut{"SecondByteIsAscii", "\x83\x41\x83\x41", 3, 2},
                    ShiftJisCut{"HalfWidthKatakanaIsOneByte", "\xB1\xB2\x89\xBC", 3, 2},
                    ShiftJisCut{"AsciiThenKanji", "a\x89\xBC", 2, 1},
                    ShiftJisCut{"HighLeadRange", "\xE0\x40\xFC\x40", 3, 2}),
    [](const auto& test) { return std::string(test.param.Name); });

} // namespace
