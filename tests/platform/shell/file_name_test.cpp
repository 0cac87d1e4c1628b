// The file-name part of a path, for this system's paths and for those of lists made on
// Windows.
#include "platform/shell/file_name.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Windows is the answer expected of LooksLikeWindowsPath, FileName the one expected of
// FileNamePart.
struct NameCase {
    const char* Name;
    std::string Path;
    bool Windows;
    std::string FileName;
};

class FileNames : public testing::TestWithParam<NameCase> {};

TEST_P(FileNames, AreTheTextAfterTheLastSeparator) {
    const NameCase& c = GetParam();
    EXPECT_EQ(LooksLikeWindowsPath(c.Path), c.Windows);
    EXPECT_EQ(FileNamePart(c.Path.c_str()), c.FileName);
}

// "表" in Shift-JIS is 95 5C: its second byte is a backslash.
const std::string Hyou = "\x95\x5C";

// In ShiftJisEndingIn5C the last 5C byte belongs to the character before ".mid"; a plain byte
// search would cut there and return only ".mid". DriveOnly has no slash at all, so the drive's
// colon ends the folder part. In a path of this system a backslash is an ordinary character of the
// name.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileNames,
    testing::Values(
        NameCase{"Ours", "/home/me/曲/一.mid", false, "一.mid"},
        NameCase{"OursWithABackslashInAName", "/home/me/a\\b.mid", false, "a\\b.mid"},
        NameCase{"NoFolder", "song.mid", false, "song.mid"},
        NameCase{"Drive", "C:\\Users\\me\\Music\\曲\\一.mid", true, "一.mid"},
        NameCase{"DriveWithSlashes", "D:/Music/song.mid", true, "song.mid"},
        NameCase{"DriveOnly", "C:song.mid", true, "song.mid"},
        NameCase{"Network", "\\\\server\\share\\song.mid", true, "song.mid"},
        NameCase{"ShiftJis", "C:\\\x8B\xC8\\\x88\xEA.mid", true, "\x88\xEA.mid"},
        NameCase{"ShiftJisEndingIn5C", "C:\\" + Hyou + "\\" + Hyou + ".mid", true, Hyou + ".mid"},
        NameCase{"ShiftJis5CIsNotASeparator", "C:" + Hyou + ".mid", true, Hyou + ".mid"}),
    [](const auto& test) { return std::string(test.param.Name); });

// The extension comes back in upper case with its dot. A dot in a folder name does not count:
// My.Music\song has no extension, where a search of the whole path would find one.
TEST(FileNames, ExtensionsOfWindowsPathsComeFromTheNamePart) {
    EXPECT_EQ(UpperExtension("C:\\My.Music\\song"), "");
    EXPECT_EQ(UpperExtension("C:\\My.Music\\song.Mid"), ".MID");
    EXPECT_EQ(UpperExtension("/home/me/dotted.dir/song"), "");
}

} // namespace
