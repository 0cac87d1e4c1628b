#include "platform/text/utf8.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct ValidCase {
    const char* Name;
    std::string Bytes;
    bool Valid;
};

class Utf8Valid : public testing::TestWithParam<ValidCase> {};

TEST_P(Utf8Valid, TellsWellFormedFromBroken) {
    EXPECT_EQ(Utf8::IsValid(GetParam().Bytes), GetParam().Valid);
}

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
    EXPECT_EQ(Utf8::CutPoint(text, 7), 5u);
    EXPECT_EQ(Utf8::CutPoint(text, 5), 5u);
    EXPECT_EQ(Utf8::CutPoint(text, 4), 2u);
    EXPECT_EQ(Utf8::CutPoint("\x89\xBC\x8F\xCC", 3), 3u); // not UTF-8: cut at the limit
}

} // namespace
