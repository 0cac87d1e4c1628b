// A save killed at any instant leaves the old list or the new one, whole: in the file itself, or
// put back from its kept copy when the list is next opened. The writer is an ordinary user's
// process (root may write anything), killed with SIGKILL at random moments while it saves a
// 512-song list again and again, on each way a save can go.
#include "files.h"
#include "ordinary_user.h"
#include "platform/shell/kept_copy.h"
#include "recorded_messages.h"
#include "songs/play_list_data.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Rounds per way of saving; SONAVERT_KILL_ROUNDS asks for more (bench/README.md).
int Rounds() {
    const char* asked = std::getenv("SONAVERT_KILL_ROUNDS");
    const int rounds = asked ? std::atoi(asked) : 0;
    return rounds > 0 ? rounds : 100;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A full list of Shift-JIS-named songs; the two lists differ in every path and in length.
std::unique_ptr<PlayListData> FullList(const std::string& file, const std::string& folder) {
    auto list = std::make_unique<PlayListData>();
    std::strcpy(list->FileName, file.c_str());
    list->SetTitle("\x83\x8A\x83\x58\x83\x67"); // "リスト"
    for (unsigned i = 0; i < PlayListData::Capacity; ++i)
        list->Add((folder + "\\\x8B\xC8" + std::to_string(i) + ".mid").c_str());
    return list;
}

bool DropToOrdinaryUser() {
    return !IsRoot() ||
           (setgroups(0, nullptr) == 0 && setgid(OrdinaryUid) == 0 && setuid(OrdinaryUid) == 0);
}

struct Outcome {
    int Bad = 0;       // neither list, even after the open
    int Restored = 0;  // cut off halfway, and put back at the open
    int LeftOver = 0;  // a kept copy still there after the open
    std::string Error; // what kept the rounds from running
};

// One round after another, as the ordinary user: a writer saving the two lists in turn, killed
// after a random delay, then the file opened as the player opens it.
Outcome KillRounds(const std::string& file, const std::string& state, int rounds) {
    Outcome outcome;
    const auto oldList = FullList(file, "D:\\\x89\xB9\x8A\x79\\old");
    const auto newList = FullList(file, "E:\\music\\a rather longer folder name\\new");
    const std::string oldBytes = oldList->FileBytes(), newBytes = newList->FileBytes();
    // The kill lands anywhere in a few saves: how long one pair takes is measured first.
    Write(file, oldBytes);
    const auto start = std::chrono::steady_clock::now();
    if (!newList->Write() || !oldList->Write())
        return {0, 0, 0, "a save failed before any kill"};
    const auto pair = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    std::mt19937 random(static_cast<unsigned>(getpid()));
    std::uniform_int_distribution<long> delay(0, 2 * pair + 200);
    for (int round = 0; round < rounds; ++round) {
        Write(file, oldBytes);
        int ready[2];
        if (pipe(ready) != 0)
            return {0, 0, 0, "no pipe"};
        const pid_t writer = fork();
        if (writer == 0) {
            close(ready[0]);
            const char go = 1;
            if (write(ready[1], &go, 1) != 1)
                _exit(1);
            for (;;) {
                newList->Write();
                oldList->Write();
            }
        }
        close(ready[1]);
        char go = 0;
        const bool started = read(ready[0], &go, 1) == 1;
        close(ready[0]);
        usleep(static_cast<useconds_t>(delay(random)));
        kill(writer, SIGKILL);
        int status = 0;
        waitpid(writer, &status, 0);
        if (!started)
            return {0, 0, 0, "the writer did not start"};
        const std::string cut = Read(file);
        PlayListData opened(file.c_str());
        const std::string loaded = opened.FileBytes(), after = Read(file);
        const bool whole = (loaded == oldBytes || loaded == newBytes) && after == loaded;
        outcome.Bad += whole ? 0 : 1;
        outcome.Restored += whole && cut != after ? 1 : 0;
        outcome.LeftOver += fs::is_empty(state + "/sonavert") ? 0 : 1;
    }
    return outcome;
}

struct KillCase {
    const char* Name;
    // Makes the list file in folder, the ordinary user's, so that a save goes this way.
    std::function<std::string(const std::string& folder)> Arrange;
    bool NeedsRoot = false;
};

class PlayListKill : public testing::TestWithParam<KillCase> {};

TEST_P(PlayListKill, LeavesTheOldListOrTheNewOneWhole) {
    const KillCase& c = GetParam();
    if (c.NeedsRoot && !IsRoot())
        GTEST_SKIP() << "needs root to give the list to another user";
    // In memory where there is a memory file system: its fsync costs nothing, so the kills
    // land in the writes themselves rather than mostly in waits for the disk.
    std::string pattern = fs::is_directory("/dev/shm") && access("/dev/shm", W_OK) == 0
                              ? "/dev/shm/sonavert-kill-XXXXXX"
                              : "/tmp/sonavert-kill-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string top = pattern, folder = top + "/lists", state = top + "/state";
    fs::create_directories(folder);
    fs::create_directories(state + "/sonavert");
    for (const std::string& path : {top, folder, state, state + "/sonavert"}) {
        chmod(path.c_str(), path == top ? 0755 : 0700);
        if (IsRoot()) {
            ASSERT_EQ(chown(path.c_str(), OrdinaryUid, OrdinaryUid), 0);
        }
    }
    const std::string file = c.Arrange(folder);
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const int rounds = Rounds();
    const pid_t runner = fork();
    if (runner == 0) {
        close(channel[0]);
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        Outcome outcome = DropToOrdinaryUser() ? KillRounds(file, state, rounds)
                                               : Outcome{0, 0, 0, "cannot drop to the user"};
        const std::string report = outcome.Error + "|" + std::to_string(outcome.Bad) + " " +
                                   std::to_string(outcome.Restored) + " " +
                                   std::to_string(outcome.LeftOver);
        _exit(write(channel[1], report.data(), report.size()) == static_cast<ssize_t>(report.size())
                  ? 0
                  : 1);
    }
    close(channel[1]);
    std::string report;
    char buffer[256];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = 0;
    waitpid(runner, &status, 0);
    for (const auto& entry : fs::recursive_directory_iterator(top))
        chmod(entry.path().c_str(), 0755);
    fs::remove_all(top);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
    const std::size_t bar = report.find('|');
    ASSERT_NE(bar, std::string::npos) << report;
    ASSERT_EQ(report.substr(0, bar), "");
    int bad = -1, restored = -1, leftOver = -1;
    ASSERT_EQ(std::sscanf(report.c_str() + bar + 1, "%d %d %d", &bad, &restored, &leftOver), 3);
    EXPECT_EQ(bad, 0) << "of " << rounds << " rounds";
    EXPECT_EQ(leftOver, 0) << "kept copies left after the open";
    std::printf("%s: %d rounds, %d cut off and put back at the open\n", c.Name, rounds, restored);
}

void Own(const std::string& path) {
    if (IsRoot() && chown(path.c_str(), OrdinaryUid, OrdinaryUid) != 0)
        std::abort();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayListKill,
    testing::Values(KillCase{"ByRename",
                             [](const std::string& folder) {
                                 const std::string file = folder + "/list.mdd";
                                 Write(file, "");
                                 Own(file);
                                 return file;
                             }},
                    KillCase{"AnotherOwnersList",
                             [](const std::string& folder) {
                                 const std::string file = folder + "/list.mdd";
                                 Write(file, "");
                                 chmod(file.c_str(), 0666); // root's, and everybody's to write
                                 return file;
                             },
                             true},
                    KillCase{"HardLinked",
                             [](const std::string& folder) {
                                 const std::string file = folder + "/list.mdd";
                                 Write(file, "");
                                 Own(file);
                                 fs::create_hard_link(file, folder + "/other-name.mdd");
                                 return file;
                             }},
                    KillCase{"ReadOnlyFolder",
                             [](const std::string& folder) {
                                 const std::string file = folder + "/list.mdd";
                                 Write(file, "");
                                 Own(file);
                                 chmod(folder.c_str(), 0555);
                                 return file;
                             }}),
    [](const auto& test) { return std::string(test.param.Name); });

// The open after a cut-off save, case by case: what the file holds when the copy is found.
struct OpenCase {
    const char* Name;
    std::function<std::string(const std::string& oldBytes, const std::string& newBytes)> Found;
    bool Restored; // the old bytes come back, and the user is told
};

class PlayListOpenAfterCut : public testing::TestWithParam<OpenCase> {};

TEST_P(PlayListOpenAfterCut, PutsTheOldListBackOnlyWhenTheFileIsNeither) {
    const OpenCase& c = GetParam();
    TempDir dir;
    const std::string file = dir.File("list.mdd");
    const auto oldList = FullList(file, "D:\\old"), newList = FullList(file, "E:\\new");
    const std::string oldBytes = oldList->FileBytes(), newBytes = newList->FileBytes();
    Write(file, oldBytes);
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    const KeptCopy copy(file, info);
    ASSERT_EQ(copy.Keep(oldBytes, newBytes), 0);
    Write(file, c.Found(oldBytes, newBytes));
    RecordedMessages messages;
    PlayListData opened(file.c_str());
    EXPECT_FALSE(Exists(copy.Path())) << "the copy outlived the open";
    const std::string expected = c.Restored ? oldBytes : c.Found(oldBytes, newBytes);
    EXPECT_TRUE(Read(file) == expected) << "the file holds " << Read(file).size() << " bytes";
    if (!c.Restored) {
        EXPECT_TRUE(messages.Shown.empty());
        return;
    }
    EXPECT_TRUE(opened.FileBytes() == oldBytes);
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text,
              "前回の保存が途中で終わっていたため、演奏リストファイルを保存前"
              "の内容に戻しました\n" +
                  file);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayListOpenAfterCut,
    testing::Values(OpenCase{"NewBytesWhole", [](auto&, auto& n) { return n; }, false},
                    OpenCase{"OldBytesWhole", [](auto& o, auto&) { return o; }, false},
                    OpenCase{"NewBytesCutShort",
                             [](auto&, auto& n) { return n.substr(0, n.size() / 2); }, true},
                    OpenCase{"NewOverTheOldTail",
                             [](auto& o, auto& n) { return n.substr(0, 4096) + o.substr(4096); },
                             true},
                    OpenCase{"Empty", [](auto&, auto&) { return std::string(); }, true}),
    [](const auto& test) { return std::string(test.param.Name); });

// Opening a list only looks for a copy: the state folder is made by the first save that needs
// it, not by every open.
TEST(PlayListOpenAfterCut, AnOpenMakesNoStateFolder) {
    TempDir dir;
    const std::string file = dir.File("list.mdd"), state = dir.File("state");
    Write(file, FullList(file, "D:\\old")->FileBytes());
    const std::string before = std::getenv("XDG_STATE_HOME");
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    PlayListData opened(file.c_str());
    setenv("XDG_STATE_HOME", before.c_str(), 1);
    EXPECT_EQ(opened.Count, PlayListData::Capacity);
    EXPECT_FALSE(fs::exists(state));
}

// A copy is named by the inode, which a removed file hands on: another file that gets it is
// not taken for the list.
TEST(PlayListOpenAfterCut, ACopyOfAnotherPathIsNotPutIntoThisFile) {
    TempDir dir;
    const std::string file = dir.File("list.mdd"), other = dir.File("other.mdd");
    const auto list = FullList(file, "D:\\old");
    Write(file, list->FileBytes());
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    ASSERT_EQ(KeptCopy(other, info).Keep("something else", list->FileBytes() + "x"), 0);
    Write(file, list->FileBytes().substr(0, 100));
    RecordedMessages messages;
    PlayListData opened(file.c_str());
    EXPECT_TRUE(Read(file) == list->FileBytes().substr(0, 100));
    EXPECT_TRUE(messages.Shown.empty());
}

} // namespace
