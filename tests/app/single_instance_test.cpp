// A second start's request reaches the running player, which comes forward; the channel lives
// in a folder of the user's own, survives a crashed player, and never waits on a client.
#include "app/program_entry.h"
#include "app/t_sdi_dec_frame.h"
#include "app/t_sonavert_app.h"
#include "files.h"
#include "platform/window/single_instance.h"
#include "recorded_boxes.h"
#include "single_instance_support.h"

#include <QCoreApplication>
#include <QWidget>
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string FolderOf(const std::string& path) {
    return fs::path(path).parent_path().string();
}

// lstat does not follow links, so a link to a folder is reported as a link and fails an S_ISDIR
// check. On failure the test is marked failed and a zeroed struct comes back.
struct stat Stat(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Keeps the process environment as it was before the test.
class Environment {
public:
    // An unset variable is kept as nullopt, apart from one set to an empty text, so that the
    // destructor can unset it again. Create the object before changing any of the named variables.
    explicit Environment(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            Saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    // Runs also when an ASSERT or GTEST_SKIP leaves the test early, so a changed folder does not
    // leak into later tests.
    ~Environment() {
        for (const auto& [name, value] : Saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
};

// Waits, keeping events going, until the other end closes fd; answers what came before that.
// Gives up after ten seconds, answering "(still open)".
std::string UntilClosed(int fd) {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
        // The player lives on this same thread and can drop the client only while its events are
        // handled. That is why the poll below waits just 5 ms at a time.
        QCoreApplication::processEvents();
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5) == 1) {
            char buffer[64];
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            // Zero means the other end closed; an error such as a reset connection is taken as
            // closed too.
            if (n <= 0)
                return got;
            got.append(buffer, std::size_t(n));
        }
    }
    return "(still open)";
}

TEST(SingleInstance, ASecondStartRestoresAMinimisedPlayer) {
    RecordedBoxes boxes;
    TSonavertApp app; // the frame alone, without the player, is enough here
    app.InitMainWindow();
    ASSERT_TRUE(app.GetMainWindow()->Create());
    app.GetMainWindow()->ShowWindow(SW_SHOWMINIMIZED);
    ASSERT_TRUE(app.GetMainWindow()->IsIconic());

    SingleInstance running(QStringLiteral("SonavertTest"));
    // The callback holds app by reference. running is declared after app and so is destroyed
    // first.
    ASSERT_TRUE(running.Listen([&app] { ComeForward(app); }));
    SingleInstance second(QStringLiteral("SonavertTest"));
    EXPECT_TRUE(SecondStart(second));
    EXPECT_FALSE(app.GetMainWindow()->IsIconic());
    EXPECT_TRUE(app.GetMainWindow()->GetHandle()->isVisible());
    app.GetMainWindow()->Destroy();
}

TEST(SingleInstance, NobodyListeningMeansThisIsTheFirst) {
    SingleInstance alone(QStringLiteral("SonavertNobody"));
    EXPECT_FALSE(alone.AnyRunning());
    EXPECT_FALSE(alone.BringRunningForward());
    ASSERT_TRUE(alone.Listen([] {}));
    // Both objects live in one process, so the name has to be exclusive between objects and not
    // only between processes.
    SingleInstance other(QStringLiteral("SonavertNobody"));
    EXPECT_FALSE(other.Listen([] {})) << "the name is taken";
    EXPECT_TRUE(other.AnyRunning());
}

TEST(SingleInstance, TheSocketAndItsLockAreTheUsersAloneInTheRuntimeFolder) {
    // Declared outside the block so that the paths can still be checked once the player is gone.
    std::string socket, lock;
    {
        SingleInstance player(QStringLiteral("SonavertFiles"));
        socket = player.SocketPath();
        lock = FolderOf(socket) + "/SonavertFiles.lock";
        EXPECT_EQ(FolderOf(socket), std::getenv("XDG_RUNTIME_DIR"));
        ASSERT_TRUE(player.Listen([] {}));
        for (const std::string& path : {socket, lock}) {
            const struct stat info = Stat(path);
            EXPECT_EQ(info.st_uid, geteuid()) << path;
            EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
            // The mask 0777 above leaves out the sticky bit, hence the separate check.
            EXPECT_TRUE(info.st_mode & S_ISVTX) << path << ": kept by the folder's clean-up";
        }
        EXPECT_TRUE(S_ISSOCK(Stat(socket).st_mode));
    }
    EXPECT_FALSE(fs::exists(socket)) << "a player that ends takes its socket away";
    // If the lock file were removed, one start could hold a lock on the deleted file while another
    // locks a new one of the same name, and both would think they are first.
    EXPECT_TRUE(fs::exists(lock)) << "the lock file stays, so two starts always share one";
}

// The runtime folders that are not fit for the channel, and the fit ones.
enum class Runtime {
    Private,
    ReadableByOthers,
    GroupWritable,
    OtherWritable,
    OtherUsers,
    Link,
    Relative,
    TooLong,
    Unset,
    UnsetAndNoCacheFolderSet
};

class RuntimeFolder : public testing::TestWithParam<Runtime> {};

TEST_P(RuntimeFolder, AnUnfitOneGivesWayToAPrivateFolderOfTheUsers) {
    // Must come before the first setenv, to record the values from outside the test.
    Environment keep({"XDG_RUNTIME_DIR", "XDG_CACHE_HOME"});
    TempDir dir;
    const std::string cache = dir.File("cache");
    // Only named, not created here: when the runtime folder is refused, the player has to make its
    // folder below this path itself.
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    std::string runtime = dir.File("run");
    fs::create_directory(runtime);
    // chmod sets the exact bits whatever the umask is, so each case below differs from a fit
    // folder in one respect only.
    chmod(runtime.c_str(), 0700);
    bool fit = false;
    switch (GetParam()) {
    case Runtime::Private:
        fit = true;
        break;
    case Runtime::ReadableByOthers:
        chmod(runtime.c_str(), 0755); // nobody else may add or remove anything in it
        fit = true;
        break;
    case Runtime::GroupWritable:
        chmod(runtime.c_str(), 0770);
        break;
    case Runtime::OtherWritable:
        // 0703 lets others write and search, though not list; that is enough to add or remove
        // files.
        chmod(runtime.c_str(), 0703);
        break;
    case Runtime::OtherUsers:
        if (geteuid() != 0)
            GTEST_SKIP() << "giving a folder away needs root";
        ASSERT_EQ(chown(runtime.c_str(), NobodyId, NobodyId), 0);
        break;
    case Runtime::Link:
        // The target is the fit 0700 folder, so the link alone is the reason for refusal.
        fs::create_directory_symlink(runtime, dir.File("link"));
        runtime = dir.File("link");
        break;
    case Runtime::Relative:
        runtime = "run";
        break;
    case Runtime::TooLong:
        // A socket address on Linux holds 108 bytes with its ending zero. The slash and 100
        // letters take 101 of them, leaving 6 for the temporary path and the socket's name
        // together.
        runtime += "/" + std::string(100, 'x'); // no room left for the socket's name
        fs::create_directory(runtime);
        chmod(runtime.c_str(), 0700);
        break;
    case Runtime::Unset:
        unsetenv("XDG_RUNTIME_DIR");
        break;
    case Runtime::UnsetAndNoCacheFolderSet:
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("XDG_CACHE_HOME");
        break;
    }
    // The two Unset cases have just removed the variable and must not get it back.
    if (GetParam() != Runtime::Unset && GetParam() != Runtime::UnsetAndNoCacheFolderSet)
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    // Created after the environment is ready, since the choice of folder depends on it.
    SingleInstance player(QStringLiteral("SonavertFolder"));
    const std::string folder = FolderOf(player.SocketPath());
    if (fit) {
        EXPECT_EQ(folder, runtime);
    } else {
        const std::string expected = GetParam() == Runtime::UnsetAndNoCacheFolderSet
                                         ? std::string(std::getenv("HOME")) + "/.cache"
                                         : cache;
        EXPECT_EQ(FolderOf(folder), expected);
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(fs::path(folder).filename().string().rfind("sonavert-", 0), 0u) << folder;
        // The fallback folder must exist, with its final permissions, before Listen is called.
        const struct stat info = Stat(folder);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_uid, geteuid());
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    ASSERT_TRUE(player.Listen([] {}));
    SingleInstance second(QStringLiteral("SonavertFolder"));
    EXPECT_TRUE(SecondStart(second));
}

std::string RuntimeName(const testing::TestParamInfo<Runtime>& info) {
    // Indexed by the enum's value, so the names must stay in the order of Runtime.
    constexpr const char* Names[] = {"Private",       "ReadableByOthers",
                                     "GroupWritable", "OtherWritable",
                                     "OtherUsers",    "Link",
                                     "Relative",      "TooLong",
                                     "Unset",         "UnsetAndNoCacheFolderSet"};
    return Names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Kinds, RuntimeFolder,
                         testing::Values(Runtime::Private, Runtime::ReadableByOthers,
                                         Runtime::GroupWritable, Runtime::OtherWritable,
                                         Runtime::OtherUsers, Runtime::Link, Runtime::Relative,
                                         Runtime::TooLong, Runtime::Unset,
                                         Runtime::UnsetAndNoCacheFolderSet),
                         RuntimeName);

// The private folder a player made earlier, spoilt since.
enum class Spoilt { GroupWritable, OtherUsers, Link };

class SpoiltFolder : public testing::TestWithParam<Spoilt> {};

TEST_P(SpoiltFolder, IsRefusedAndThePlayerRunsOnItsOwn) {
    Environment keep({"XDG_RUNTIME_DIR", "XDG_CACHE_HOME"});
    unsetenv("XDG_RUNTIME_DIR");
    TempDir cache;
    setenv("XDG_CACHE_HOME", cache.Path().c_str(), 1);
    const std::string folder =
        FolderOf(SingleInstance(QStringLiteral("SonavertSpoilt")).SocketPath());
    ASSERT_TRUE(fs::is_directory(folder));
    TempDir elsewhere;
    switch (GetParam()) {
    case Spoilt::GroupWritable:
        chmod(folder.c_str(), 0770);
        break;
    case Spoilt::OtherUsers:
        if (geteuid() != 0)
            GTEST_SKIP() << "giving a folder away needs root";
        ASSERT_EQ(chown(folder.c_str(), NobodyId, NobodyId), 0);
        break;
    case Spoilt::Link:
        // fs::remove takes away only an empty folder, which this one is as long as nothing has
        // listened in it.
        fs::remove(folder);
        fs::create_directory_symlink(elsewhere.Path(), folder);
        break;
    }
    SingleInstance player(QStringLiteral("SonavertSpoilt"));
    // An empty path marks the refusal: with no folder to use, the player neither finds another nor
    // takes the name.
    EXPECT_EQ(player.SocketPath(), "");
    EXPECT_FALSE(player.BringRunningForward());
    EXPECT_FALSE(player.Listen([] {}));
    // For the Link case this follows the link, so it checks that nothing was made in elsewhere.
    EXPECT_TRUE(fs::is_empty(folder)) << "nothing is made in a folder others may change";
}

std::string SpoiltName(const testing::TestParamInfo<Spoilt>& info) {
    constexpr const char* Names[] = {"GroupWritable", "OtherUsers", "Link"};
    return Names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpoiltFolder,
                         testing::Values(Spoilt::GroupWritable, Spoilt::OtherUsers, Spoilt::Link),
                         SpoiltName);

TEST(SingleInstance, ASocketLeftByACrashedPlayerIsReplaced) {
    SingleInstance next(QStringLiteral("SonavertStale"));
    {
        // What a player killed while listening leaves: the socket file with no one behind it,
        // and its lock file, free again.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = SocketAddress(next.SocketPath());
        // bind creates the socket file, and closing the descriptor does not remove it. A new bind
        // to the same path fails while the file is there, so Listen has to clear it first.
        ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(fd, 1), 0);
        close(fd);
        // Opened and closed without ever being locked: the file exists but nobody holds the name.
        close(open((FolderOf(next.SocketPath()) + "/SonavertStale.lock").c_str(),
                   O_CREAT | O_WRONLY, 0600));
    }
    EXPECT_FALSE(next.AnyRunning());
    EXPECT_FALSE(next.BringRunningForward()) << "nothing behind the socket, the name is free";
    int cameForward = 0;
    ASSERT_TRUE(next.Listen([&cameForward] { ++cameForward; }));
    SingleInstance second(QStringLiteral("SonavertStale"));
    EXPECT_TRUE(SecondStart(second));
    EXPECT_EQ(cameForward, 1);
}

TEST(SingleInstance, ASecondStartWaitsForAStartThatHoldsTheNameButDoesNotListenYet) {
    SingleInstance second(QStringLiteral("SonavertEarly"));
    const std::string lockPath = FolderOf(second.SocketPath()) + "/SonavertEarly.lock";
    // A start between taking the name and listening.
    const int lock = open(lockPath.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    struct flock hold {};
    hold.l_type = F_WRLCK;
    hold.l_whence = SEEK_SET;
    // This kind of lock belongs to the open file, not to the process, so it also blocks the second
    // start in this same process. An l_len of zero covers the whole file.
    ASSERT_EQ(fcntl(lock, F_OFD_SETLK, &hold), 0);
    std::atomic<bool> found = false, done = false;
    std::thread start([&] {
        found = second.BringRunningForward();
        done = true;
    });
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(done) << "it waits while the name is held";
    // Now that start listens, as a player does.
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // From here the test plays the player by hand, at the path where the second start looks.
    const sockaddr_un address = SocketAddress(second.SocketPath());
    ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(server, 1), 0);
    // Blocks until the waiting second start connects.
    const int client = accept(server, nullptr, nullptr);
    ASSERT_GE(client, 0);
    char request[16] = {};
    // One byte is left free in the zeroed buffer, so the request is always a terminated string for
    // the comparison below.
    EXPECT_GT(recv(client, request, sizeof request - 1, 0), 0);
    EXPECT_STREQ(request, "forward\n");
    EXPECT_EQ(send(client, "ok\n", 3, MSG_NOSIGNAL), 3);
    // Joined before found is read, and before the sockets and the lock are closed.
    start.join();
    EXPECT_TRUE(found);
    close(client);
    close(server);
    close(lock);
}

// Clients of the user's own that connect and then say nothing, or only part of a request.
struct Silent {
    int Clients;
    const char* Says;
};

class SilentClients : public testing::TestWithParam<Silent> {};

TEST_P(SilentClients, DoNotHoldUpASecondStart) {
    SingleInstance player(QStringLiteral("SonavertSilent"));
    int cameForward = 0;
    ASSERT_TRUE(player.Listen([&cameForward] { ++cameForward; }));
    const sockaddr_un address = SocketAddress(player.SocketPath());
    std::vector<int> silent;
    for (int i = 0; i < GetParam().Clients; ++i) {
        const int fd = RawConnect(address);
        ASSERT_GE(fd, 0);
        // An empty text sends nothing, which leaves a client that is merely connected.
        send(fd, GetParam().Says, std::strlen(GetParam().Says), MSG_NOSIGNAL);
        // The descriptors stay open until the end, so the clients are still connected while the
        // second start runs.
        silent.push_back(fd);
        QCoreApplication::processEvents(); // the player takes each in
    }
    SingleInstance second(QStringLiteral("SonavertSilent"));
    std::chrono::milliseconds took{};
    EXPECT_TRUE(SecondStart(second, &took));
    EXPECT_EQ(cameForward, 1);
    // Generous: the silent clients have a second each before the player lets them go, and a
    // player that waited on them would take that long for each.
    EXPECT_LT(took, 1000ms) << "a second start waited on the silent clients";
    for (int fd : silent)
        close(fd);
}

// "forw" is the first half of the eight-byte request "forward\n", so the player is left waiting
// for the rest.
const Silent SilentKinds[] = {{10, ""}, {10, "forw"}, {40, ""}};

std::string SilentName(const testing::TestParamInfo<Silent>& info) {
    // Gives 10Silent, 10PartRequests and 40Silent. Names must differ within the suite, so two
    // entries with the same count need different kinds of text.
    return std::to_string(info.param.Clients) + (*info.param.Says ? "PartRequests" : "Silent");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SilentClients, testing::ValuesIn(SilentKinds), SilentName);

TEST(SingleInstance, ASilentClientIsLetGo) {
    SingleInstance player(QStringLiteral("SonavertLetGo"));
    ASSERT_TRUE(player.Listen([] {}));
    const int fd = RawConnect(SocketAddress(player.SocketPath()));
    ASSERT_GE(fd, 0);
    // An empty answer means closed without a word; a client that is never dropped gives "(still
    // open)" after ten seconds and fails.
    EXPECT_EQ(UntilClosed(fd), "");
    close(fd);
}

class WrongRequest : public testing::TestWithParam<std::string> {};

TEST_P(WrongRequest, IsClosedWithoutAnAnswer) {
    SingleInstance player(QStringLiteral("SonavertWrong"));
    int cameForward = 0;
    ASSERT_TRUE(player.Listen([&cameForward] { ++cameForward; }));
    const int fd = RawConnect(SocketAddress(player.SocketPath()));
    ASSERT_GE(fd, 0);
    // Sent by size and not as a C string, because one of the requests contains a zero byte.
    send(fd, GetParam().data(), GetParam().size(), MSG_NOSIGNAL);
    EXPECT_EQ(UntilClosed(fd), "");
    EXPECT_EQ(cameForward, 0);
    close(fd);
}

// Near misses of "forward\n": a longer word with the same beginning, an empty line, 4096 bytes
// without a line end, and seven right letters followed by a zero. The explicit 8 keeps that zero
// in the string.
INSTANTIATE_TEST_SUITE_P(Kinds, WrongRequest,
                         testing::Values("quit\n", "forwarded\n", "\n", std::string(4096, 'f'),
                                         std::string("forward\0", 8)));

} // namespace
