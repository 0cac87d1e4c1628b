// The settings store on its INI file.
#include "files.h"
#include "platform/registry/registry_key.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The doubled backslashes are C++ escapes, so the key has three parts. Its values stand in the
// file's [General] section, as the bad-read tests below rely on.
constexpr char Key[] = "software\\Quorvanstead\\SONAV";

// XDG_CONFIG_HOME has to be set before a test calls this, since building a std::string from a null
// pointer is undefined. The file takes its folder and name from the last two parts of Key.
std::string ConfigFile() {
    return std::string(std::getenv("XDG_CONFIG_HOME")) + "/Quorvanstead/SONAV.conf";
}

// A sub key maps to the same file as its parent. A key with too few parts, or with ".." as a part,
// has no file and gives an empty path, so a key cannot climb out of the settings folder.
TEST(RegistryKey, KeyPathNamesItsFile) {
    EXPECT_EQ(RegistryKey::FilePath(Key), ConfigFile());
    EXPECT_EQ(RegistryKey::FilePath("software\\Quorvanstead\\SONAV\\Sequencer"), ConfigFile());
    EXPECT_EQ(RegistryKey::FilePath("Quorvanstead"), "");
    EXPECT_EQ(RegistryKey::FilePath("software\\..\\SONAV"), "");
}

TEST(RegistryKey, OpeningCreatesTheFolderAndWritesTheFile) {
    {
        RegistryKey key;
        ASSERT_TRUE(key.Open(Key));
        EXPECT_TRUE(key.WriteNumber("Xpos", 120));
        EXPECT_TRUE(key.WriteText("List", "/home/u/曲.mdd"));
        EXPECT_TRUE(key.Close());
    }
    const std::string ini = ReadBytes(ConfigFile());
    EXPECT_NE(ini.find("[General]"), std::string::npos);
    EXPECT_NE(ini.find("Xpos=120"), std::string::npos);
}

// The first key is never closed explicitly: its values have to reach the second key through its
// destruction at the end of the block.
TEST(RegistryKey, ValuesComeBackAsWritten) {
    const std::string shiftJis = "/music/\x89\xBC\x8F\xCC.mid"; // not UTF-8: kept as bytes
    {
        RegistryKey key;
        ASSERT_TRUE(key.Open(Key));
        key.WriteNumber("Big", 0xFFFFFFFFu);
        key.WriteNumber("Zero", 0);
        key.WriteText("Utf8", "/music/曲.mid");
        key.WriteText("Bytes", shiftJis);
        key.WriteText("Empty", "");
        // 259 bytes is the longest text that is accepted; the tests below have 260 refused, both
        // when written and when read.
        key.WriteText("Longest", std::string(259, 'x'));
    }
    RegistryKey key;
    ASSERT_TRUE(key.Open(Key));
    std::uint32_t number = 7;
    EXPECT_TRUE(key.ReadNumber("Big", number));
    EXPECT_EQ(number, 0xFFFFFFFFu);
    // number still holds 0xFFFFFFFF from the read before, so a zero here proves the value was
    // really stored into it.
    EXPECT_TRUE(key.ReadNumber("Zero", number));
    EXPECT_EQ(number, 0u);
    std::string text;
    EXPECT_TRUE(key.ReadText("Utf8", text));
    EXPECT_EQ(text, "/music/曲.mid");
    EXPECT_TRUE(key.ReadText("Bytes", text));
    EXPECT_EQ(text, shiftJis);
    // text still holds the previous value, so this tells an empty value that was read from a read
    // that left the variable alone.
    EXPECT_TRUE(key.ReadText("Empty", text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(key.ReadText("Longest", text));
    EXPECT_EQ(text, std::string(259, 'x'));
}

TEST(RegistryKey, NamesMatchWithoutRegardToCase) {
    RegistryKey key;
    ASSERT_TRUE(key.Open(Key));
    key.WriteText("ResetFile", "/a.mid");
    std::string text;
    EXPECT_TRUE(key.ReadText("ResetFIle", text));
    EXPECT_EQ(text, "/a.mid");
    key.WriteText("RESETFILE", "/b.mid");
    key.Close();

    const std::string ini = ReadBytes(ConfigFile());
    // find is case-sensitive, so the new RESETFILE entry does not match. A hit would mean that the
    // second write added an entry instead of replacing the one that differs only in case.
    EXPECT_EQ(ini.find("ResetFile="), std::string::npos) << "the old spelling stays beside the new";
    ASSERT_TRUE(key.Open(Key));
    EXPECT_TRUE(key.ReadText("resetfile", text));
    EXPECT_EQ(text, "/b.mid");
}

TEST(RegistryKey, SubKeysAreSectionsOfTheSameFile) {
    {
        RegistryKey key;
        ASSERT_TRUE(key.Open("software\\Quorvanstead\\SONAV\\Sequencer"));
        key.WriteText("SoundFont", "/sf/a.sf2");
        // Both keys are open on the one file at once and write the same name. They are destroyed
        // in reverse order, main first, and the sub key's value must still be its own afterwards.
        RegistryKey main;
        ASSERT_TRUE(main.Open(Key));
        main.WriteText("SoundFont", "main");
    }
    RegistryKey key;
    ASSERT_TRUE(key.Open("software\\Quorvanstead\\SONAV\\sequencer"));
    std::string text;
    EXPECT_TRUE(key.ReadText("soundfont", text));
    EXPECT_EQ(text, "/sf/a.sf2");
    EXPECT_NE(ReadBytes(ConfigFile()).find("[Sequencer]"), std::string::npos);
}

// Ini is the line put under [General]. TextReads tells whether ReadText of V succeeds, as
// ReadNumber is expected to fail for every case.
struct BadRead {
    const char* Name;
    std::string Ini;
    bool TextReads;
};

class RegistryBadRead : public testing::TestWithParam<BadRead> {};

TEST_P(RegistryBadRead, LeavesTheValueAlone) {
    std::filesystem::create_directories(std::filesystem::path(ConfigFile()).parent_path());
    WriteBytes(ConfigFile(), "[General]\n" + GetParam().Ini + "\n");
    RegistryKey key;
    ASSERT_TRUE(key.Open(Key));
    std::uint32_t number = 7;
    std::string text = "kept";
    EXPECT_FALSE(key.ReadNumber("V", number));
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(key.ReadText("V", text), GetParam().TextReads);
    if (!GetParam().TextReads) {
        EXPECT_EQ(text, "kept");
    }
}

// 4294967296 is 2^32, one more than 32 bits hold: it is refused as a number, not wrapped to 0, yet
// still reads as text. 260 bytes is one over the limit and fails both ways.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryBadRead,
    testing::Values(BadRead{"Absent", "Other=1", false}, BadRead{"NotANumber", "V=abc", true},
                    BadRead{"MoreThan32Bits", "V=4294967296", true},
                    BadRead{"TextOf260Bytes", "V=" + std::string(260, 'x'), false}),
    [](const auto& test) { return std::string(test.param.Name); });

// Numbers as users type them: hexadecimal colours, a negative mode, zeros in front. Each is
// read as meant and written back in the form it had.
struct NumberForm {
    const char* Name;
    std::string Stored;
    std::uint32_t Value;
    std::uint32_t Written; // the value written back
    std::string Line;      // how it then stands in the file
};

class RegistryNumberForm : public testing::TestWithParam<NumberForm> {};

// The form already in the file decides how a new number is written. With 0x000000ff stored,
// writing 0x00FF8040 gives eight upper-case hex digits after 0x; with -1 stored, 0xFFFFFFFF goes
// back as -1 but 3 as plain 3.
TEST_P(RegistryNumberForm, IsReadAsMeantAndWrittenBackInItsForm) {
    const NumberForm& c = GetParam();
    std::filesystem::create_directories(std::filesystem::path(ConfigFile()).parent_path());
    WriteBytes(ConfigFile(), "[General]\nV=" + c.Stored + "\n");
    {
        RegistryKey key;
        ASSERT_TRUE(key.Open(Key));
        std::uint32_t number = 7;
        ASSERT_TRUE(key.ReadNumber("V", number));
        EXPECT_EQ(number, c.Value);
        ASSERT_TRUE(key.WriteNumber("V", c.Written));
        ASSERT_TRUE(key.Close());
    }
    // The newlines on both sides make the whole line match, so an expected 3 is not satisfied by a
    // line such as V=32.
    EXPECT_NE(ReadBytes(ConfigFile()).find("\nV=" + c.Line + "\n"), std::string::npos)
        << ReadBytes(ConfigFile());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryNumberForm,
    testing::Values(NumberForm{"HexColour", "0x000000FF", 0xFF, 0xFF, "0x000000FF"},
                    NumberForm{"HexColourChanged", "0x000000ff", 0xFF, 0x00FF8040, "0x00FF8040"},
                    NumberForm{"UpperCaseMark", "0X00ABCDEF", 0xABCDEF, 0xABCDEF, "0x00ABCDEF"},
                    NumberForm{"MinusOne", "-1", 0xFFFFFFFFu, 0xFFFFFFFFu, "-1"},
                    NumberForm{"MinusOneMadeSmall", "-1", 0xFFFFFFFFu, 3, "3"},
                    NumberForm{"Decimal", "16777215", 0xFFFFFF, 0xFFFFFF, "16777215"},
                    NumberForm{"LeadingZeroIsNotOctal", "010", 10, 10, "10"}),
    [](const auto& test) { return std::string(test.param.Name); });

// In turn: no digits after the mark, nine digits making 2^32, a sign after the mark, and letters
// that are not hex digits. The 7 set beforehand shows that a failed read leaves the number as it
// was.
TEST(RegistryKey, HexTooLongOrSignedIsNotANumber) {
    std::filesystem::create_directories(std::filesystem::path(ConfigFile()).parent_path());
    for (const std::string stored : {"0x", "0x100000000", "0x-1", "0xZZ"}) {
        SCOPED_TRACE(stored);
        WriteBytes(ConfigFile(), "[General]\nV=" + stored + "\n");
        RegistryKey key;
        ASSERT_TRUE(key.Open(Key));
        std::uint32_t number = 7;
        EXPECT_FALSE(key.ReadNumber("V", number));
        EXPECT_EQ(number, 7u);
    }
}

TEST(RegistryKey, WritingALongTextFails) {
    RegistryKey key;
    ASSERT_TRUE(key.Open(Key));
    EXPECT_FALSE(key.WriteText("List", std::string(260, 'x')));
}

TEST(RegistryKey, AKeyThatCannotBeOpenedReadsAndWritesNothing) {
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    struct Case {
        const char* Name;
        // The lambdas below capture nothing, which is what lets them convert to this plain
        // function pointer.
        void (*Make)(const std::string& file);
    };
    const Case cases[] = {
        {"folder cannot be made",
         [](const std::string& file) {
             // A regular file now stands where the folder should be, so the settings folder cannot
             // be created.
             WriteBytes(std::filesystem::path(file).parent_path().string(), "a file, not a folder");
         }},
        {"file is a folder",
         [](const std::string& file) { std::filesystem::create_directories(file); }},
        {"not a settings file",
         [](const std::string& file) {
             std::filesystem::create_directories(std::filesystem::path(file).parent_path());
             // The length is given because the bytes contain zeros: without it the string would
             // end at the first one, after 8 of the 16 bytes.
             WriteBytes(file, std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears what the case before left, which may be a file or a folder under this name.
        std::filesystem::remove_all(config + "/Quorvanstead");
        c.Make(ConfigFile());
        // Only the last case has a regular file at this path; for the others before stays empty
        // and the comparison below is skipped.
        const std::string before =
            std::filesystem::is_regular_file(ConfigFile()) ? ReadBytes(ConfigFile()) : "";
        RegistryKey key;
        EXPECT_FALSE(key.Open(Key));
        std::uint32_t number = 3;
        EXPECT_FALSE(key.ReadNumber("Xpos", number));
        EXPECT_FALSE(key.WriteNumber("Xpos", 1));
        EXPECT_FALSE(key.Flush());
        if (!before.empty()) {
            EXPECT_EQ(ReadBytes(ConfigFile()), before) << "the foreign file was touched";
        }
    }
}

// A hundred values of 200 bytes need over 20000 bytes, far beyond the limit of the old size plus
// 100, so the save has to fail. Writing straight over the old file would leave it cut short.
TEST(RegistryKey, AFullDiskLeavesTheOldFileWhole) {
    {
        RegistryKey key;
        ASSERT_TRUE(key.Open(Key));
        key.WriteText("List", "/old.mdd");
    }
    const std::string before = ReadBytes(ConfigFile());
    bool flushed = true;
    {
        RegistryKey key;
        ASSERT_TRUE(key.Open(Key));
        for (int i = 0; i < 100; ++i)
            key.WriteText("Value" + std::to_string(i), std::string(200, 'v'));
        // Set only after the writes, which must not have reached the file yet. It is destroyed
        // before key, so key's destructor runs without the limit and must not save the values
        // after all.
        FileSizeLimit limit(before.size() + 100);
        flushed = key.Close();
    }
    EXPECT_FALSE(flushed);
    EXPECT_EQ(ReadBytes(ConfigFile()), before);
}

// Row 1 shows the escaping: four backslashes in this source are two in the file and one in the
// value. Names match in any case, row 2 gives an empty string for its missing Linux value, and the
// quotes around row 3's path are not part of it.
TEST(RegistryKey, TablesInArrayFormAreReadRowByRow) {
    std::filesystem::create_directories(std::filesystem::path(ConfigFile()).parent_path());
    // As a user writes it by hand: other spellings of the names, a row without its second
    // value, and the backslashes doubled as the file format wants them.
    WriteBytes(ConfigFile(), "[General]\nList=/x.mdd\n\n"
                             "[folderMAPPINGS]\nSIZE=3\n"
                             "1\\windows=C:\\\\Users\\\\me\\\\Music\n1\\Linux=/home/me/曲\n"
                             "2\\Windows=D:/Songs\n"
                             "3\\Windows=\"E:\\\\a b\"\n3\\LINUX=/mnt/e\n");
    RegistryKey key;
    ASSERT_TRUE(key.Open(Key));
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(
        key.ReadTable("FolderMappings", {"Windows", "Linux"}),
        (Rows{{"C:\\Users\\me\\Music", "/home/me/曲"}, {"D:/Songs", ""}, {"E:\\a b", "/mnt/e"}}));
    // A table that is not in the file gives no rows.
    EXPECT_TRUE(key.ReadTable("Other", {"Windows"}).empty());
    std::string list;
    EXPECT_TRUE(key.ReadText("List", list));
    EXPECT_EQ(list, "/x.mdd") << "the table leaves the key where it was";
}

} // namespace
