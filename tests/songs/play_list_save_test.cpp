// Saving a list respects the file that is there: its user's protection, its owner, mode and
// hard links; and a failed save, however it fails, leaves the old file and nothing beside it.
// Each case runs as an ordinary user, since root may write anything.
#include "ordinary_user.h"
#include "recorded_messages.h"
#include "songs/play_list_data.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each case sets up an old list, arranges permissions, links or limits around it, saves a much
// longer list over it and looks at what the folder holds afterwards. All but one of the bodies are
// lambdas given to RunAsOrdinaryUser: they gather what went wrong as text and return it, and the
// test expects that text to be empty. The order inside a body matters: the old file has to be
// written before its mode or its folder's is tightened, or the setup itself would be denied. The
// remaining case needs root and is skipped without it.
const std::string Header = "Sonavert(\x89\xBC\x8F\xCC) ver0.1 bata";

// Gives an empty string for a file that cannot be opened as well as for an empty one.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, closed at the end of the statement, so the bytes can be read back on
// the next line. An existing file is emptied and refilled, which keeps its inode and mode.
void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What a case found wrong, one line each; empty when all was as expected.
class Findings {
public:
    // Goes on after a failed check, so one run can report several findings. The text of what is
    // built even when the condition holds.
    void Expect(bool condition, const std::string& what) {
        if (!condition)
            Text += what + "\n";
    }
    std::string Text;
};

// A list of many songs, so that its file is far bigger than the old one.
struct NewList {
    // Sets the name without loading, so nothing of the old file gets into the list.
    explicit NewList(const std::string& file) {
        std::strcpy(List.FileName, file.c_str());
        List.SetTitle("新しいリスト");
        // In UTF-8 each path takes at least 24 bytes and a terminator, so the file passes 2500
        // bytes, well over the limit of 1000 used further down.
        for (int i = 0; i < 100; ++i)
            List.Add(("/home/me/音楽/曲" + std::to_string(i) + ".mid").c_str());
    }
    PlayListData List;
};

// The literal is split after "\x02" because the digits that follow would otherwise be read as part
// of the escape. The fields are the header, two marks, the title "old", the count 1 and one path.
const std::string OldBytes = Header + "\x02"
                                      "0987873\x02"
                                      "0987873\x02old\x02"
                                      "1\x02/old.mid\x02";

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order; sorting makes the result comparable with ==.
    std::sort(names.begin(), names.end());
    return names;
}

// Puts each message as "text / caption;" in one string, so a single comparison covers their
// number, order and wording. The icon is not part of it.
std::string MessagesOf(const RecordedMessages& messages) {
    std::string all;
    for (const RecordedMessage& m : messages.Shown)
        all += m.Text + " / " + m.Caption + ";";
    return all;
}

TEST(PlayListSave, AFileTheUserMadeReadOnlyIsNotReplaced) {
    EXPECT_EQ(RunAsOrdinaryUser([](const std::string& folder) {
                  Findings f;
                  const std::string file = folder + "/list.mdd";
                  Write(file, OldBytes);
                  // The folder stays writable, and a rename needs no more than that: it would
                  // replace a read-only file without complaint. The refusal therefore has to come
                  // from looking at the file's own mode.
                  chmod(file.c_str(), 0444);
                  RecordedMessages messages;
                  NewList list(file);
                  f.Expect(!list.List.Write(), "the save succeeded");
                  f.Expect(MessagesOf(messages) == "データファイルが開けません\n" + file +
                                                       "\n理由: ファイルが読み取り専用です / "
                                                       "File error;",
                           "messages: " + MessagesOf(messages));
                  f.Expect(Read(file) == OldBytes, "the file changed");
                  struct stat info {};
                  stat(file.c_str(), &info);
                  f.Expect((info.st_mode & 0777) == 0444, "the mode changed");
                  f.Expect(Names(folder) == std::vector<std::string>{"list.mdd"},
                           "something was left beside it");
                  return f.Text;
              }),
              "");
}

// Where a rename would change the file, the new bytes go into the file itself.
struct InPlaceCase {
    const char* Name;
    // Runs after the old file is written and its inode noted, and before the save.
    std::function<void(const std::string& folder, const std::string& file)> Arrange;
};

class PlayListSaveInPlace : public testing::TestWithParam<InPlaceCase> {};

TEST_P(PlayListSaveInPlace, KeepsTheFileItselfAndLeavesNothingBeside) {
    const InPlaceCase& c = GetParam();
    EXPECT_EQ(RunAsOrdinaryUser([&c](const std::string& top) {
                  Findings f;
                  const std::string folder = top + "/lists";
                  // A folder below top, so that a case can take away its write permission without
                  // touching top itself.
                  fs::create_directory(folder);
                  const std::string file = folder + "/list.mdd";
                  Write(file, OldBytes);
                  chmod(file.c_str(), 0640);
                  struct stat before {};
                  stat(file.c_str(), &before);
                  // Listed after Arrange has run, so a second hard link made there counts as
                  // expected and not as something left behind.
                  const std::vector<std::string> namesBefore = [&] {
                      c.Arrange(folder, file);
                      return Names(folder);
                  }();
                  RecordedMessages messages;
                  NewList list(file);
                  f.Expect(list.List.Write(), "the save failed: " + MessagesOf(messages));
                  f.Expect(Read(file) == list.List.FileBytes(), "the file does not hold the list");
                  struct stat after {};
                  stat(file.c_str(), &after);
                  // The inode tells the two ways of saving apart: a rename would bring in a new
                  // file with another number, even if bytes and mode were the same.
                  f.Expect(after.st_ino == before.st_ino, "the file was replaced by another");
                  f.Expect((after.st_mode & 0777) == 0640, "the mode changed");
                  f.Expect(Names(folder) == namesBefore, "something was left beside it");
                  return f.Text;
              }),
              "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayListSaveInPlace,
    testing::Values(InPlaceCase{"ReadOnlyFolder",
                                [](const std::string& folder, const std::string&) {
                                    // No new file can be made in the folder now, but the list
                                    // itself, with mode 0640, can still be written by its owner.
                                    chmod(folder.c_str(), 0555);
                                }},
                    InPlaceCase{"SecondHardLink",
                                [](const std::string& folder, const std::string& file) {
                                    // A rename would give the new inode to list.mdd alone and
                                    // leave other-name.mdd with the old list.
                                    fs::create_hard_link(file, folder + "/other-name.mdd");
                                }}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST(PlayListSave, EveryHardLinkSeesTheSavedList) {
    EXPECT_EQ(RunAsOrdinaryUser([](const std::string& folder) {
                  Findings f;
                  const std::string file = folder + "/list.mdd", link = folder + "/link.mdd";
                  Write(file, OldBytes);
                  fs::create_hard_link(file, link);
                  NewList list(file);
                  f.Expect(list.List.Write(), "the save failed");
                  // Read through the other name, which the save was not told about. The link count
                  // below shows that both names still lead to one file.
                  f.Expect(Read(link) == list.List.FileBytes(), "the other link kept the old list");
                  f.Expect(fs::hard_link_count(file) == 2, "the links were split");
                  return f.Text;
              }),
              "");
}

// A file-size limit below what the list needs: the save fails like a full disk, and the player
// lives on. The signal keeps its default here, which would end the process.
class PlayListSaveSizeLimit : public testing::TestWithParam<bool> {};

TEST_P(PlayListSaveSizeLimit, FailsTheSaveAndKeepsTheOldFile) {
    const bool readOnlyFolder = GetParam();
    EXPECT_EQ(RunAsOrdinaryUser([readOnlyFolder](const std::string& top) {
                  Findings f;
                  const std::string folder = top + "/lists";
                  fs::create_directory(folder);
                  const std::string file = folder + "/list.mdd";
                  Write(file, OldBytes);
                  // Decides which way the save goes: with a writable folder it can prepare a file
                  // beside the list, without one it has to write into the list itself.
                  if (readOnlyFolder)
                      chmod(folder.c_str(), 0555);
                  // The default action of SIGXFSZ ends the process, so the checks below are
                  // reached only if Write keeps the signal from striking.
                  std::signal(SIGXFSZ, SIG_DFL);
                  rlimit limit{};
                  getrlimit(RLIMIT_FSIZE, &limit);
                  // Lowers the soft limit and leaves the hard one as it was. The old file is far
                  // shorter than 1000 bytes, so it fits within the limit.
                  limit.rlim_cur = 1000;
                  setrlimit(RLIMIT_FSIZE, &limit);
                  RecordedMessages messages;
                  NewList list(file);
                  // Guards the premise: a list that fitted in 1000 bytes would save without
                  // trouble and test nothing.
                  f.Expect(list.List.FileBytes().size() > 1000, "the list is too small to fail");
                  f.Expect(!list.List.Write(), "the save succeeded");
                  f.Expect(MessagesOf(messages) ==
                               "データファイルの保存に失敗しました\n" + file +
                                   "\n理由: ファイルの大きさの上限を超えます / ERROR;",
                           "messages: " + MessagesOf(messages));
                  // Hardest to keep in the read-only folder, where the bytes at stake are in the
                  // very file being written.
                  f.Expect(Read(file) == OldBytes, "the old file is lost");
                  f.Expect(Names(folder) == std::vector<std::string>{"list.mdd"},
                           "something was left beside it");
                  return f.Text;
              }),
              "");
}

// Bool() gives false and true: false is the writable folder and becomes "ByRename", true is the
// read-only one and becomes "InPlace".
INSTANTIATE_TEST_SUITE_P(Cases, PlayListSaveSizeLimit, testing::Bool(), [](const auto& test) {
    return std::string(test.param ? "InPlace" : "ByRename");
});

TEST(PlayListSave, RemovesItsOwnStaleTemporaryFilesAndLeavesOthers) {
    EXPECT_EQ(RunAsOrdinaryUser([](const std::string& folder) {
                  Findings f;
                  const std::string file = folder + "/list.mdd";
                  Write(file, OldBytes);
                  // A crashed save's file, and the numbered ones earlier versions left.
                  Write(file + ".new", Header + "\x02half");
                  // Even numbers hold the bare header without its terminator, odd ones are empty.
                  // Both count as leftovers of a save, as does the half-written ".new" above.
                  for (int i = 0; i < 100; ++i)
                      Write(file + ".new" + std::to_string(i), i % 2 ? "" : Header);
                  // Has the same ending but belongs to another list's name, so the cleanup has to
                  // match the whole name and not just the suffix.
                  Write(folder + "/other.mdd.new", "someone else's");
                  NewList list(file);
                  f.Expect(list.List.Write(), "the save failed");
                  f.Expect(Read(file) == list.List.FileBytes(), "the list was not written");
                  f.Expect(Names(folder) == std::vector<std::string>{"list.mdd", "other.mdd.new"},
                           "left: " + std::to_string(Names(folder).size()) + " files");
                  return f.Text;
              }),
              "");
}

TEST(PlayListSave, AFileThatIsNotOursWhereTheTemporaryGoesIsLeftAlone) {
    EXPECT_EQ(RunAsOrdinaryUser([](const std::string& folder) {
                  Findings f;
                  const std::string file = folder + "/list.mdd";
                  Write(file, OldBytes);
                  // These bytes neither begin with the list header nor are empty, which sets the
                  // file apart from the leftovers in the test before. The save has to succeed
                  // although the name is taken.
                  Write(file + ".new", "the user's own notes");
                  NewList list(file);
                  f.Expect(list.List.Write(), "the save failed");
                  f.Expect(Read(file) == list.List.FileBytes(), "the list was not written");
                  f.Expect(Read(file + ".new") == "the user's own notes", "their file changed");
                  return f.Text;
              }),
              "");
}

TEST(PlayListSave, ANewListInAReadOnlyFolderCannotBeOpened) {
    EXPECT_EQ(RunAsOrdinaryUser([](const std::string& top) {
                  Findings f;
                  const std::string folder = top + "/lists";
                  fs::create_directory(folder);
                  chmod(folder.c_str(), 0555);
                  RecordedMessages messages;
                  // There is no file to write into here, so a save has to create one, which the
                  // folder forbids. An existing list in such a folder can still be saved in place.
                  NewList list(folder + "/new.mdd");
                  f.Expect(!list.List.Write(), "the save succeeded");
                  // The reason speaks of the folder, not the file, since that is where the
                  // permission is lacking.
                  f.Expect(MessagesOf(messages) == "データファイルが開けません\n" + folder +
                                                       "/new.mdd\n理由: フォルダーに書き込む権限が"
                                                       "ありません / File error;",
                           "messages: " + MessagesOf(messages));
                  f.Expect(Names(folder).empty(), "something was made");
                  return f.Text;
              }),
              "");
}

TEST(PlayListSave, RootSavingAnotherUsersListKeepsItTheirs) {
    if (!IsRoot())
        GTEST_SKIP() << "needs root to give the list to another user";
    RecordedMessages messages;
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char pattern[] = "/tmp/sonavert-owner-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern, file = folder + "/list.mdd";
    Write(file, OldBytes);
    ASSERT_EQ(chown(file.c_str(), OrdinaryUid, OrdinaryUid), 0);
    // An unusual mode, open to others but not to the group, so a file made anew with default
    // permissions would not match it by chance.
    chmod(file.c_str(), 0604);
    NewList list(file);
    EXPECT_TRUE(list.List.Write());
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // A file that root creates belongs to root, so the save must either hand the new file over or
    // write into the old one.
    EXPECT_EQ(info.st_uid, OrdinaryUid);
    EXPECT_EQ(info.st_gid, OrdinaryUid);
    EXPECT_EQ(info.st_mode & 0777, 0604u);
    EXPECT_EQ(Read(file), list.List.FileBytes());
    EXPECT_EQ(Names(folder), std::vector<std::string>{"list.mdd"});
    fs::remove_all(folder);
}

} // namespace
