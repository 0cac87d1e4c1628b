// Another account on the same machine can neither take the player's name nor reach the player:
// its side runs in a child that has dropped to the user nobody.
#include "files.h"
#include "platform/window/single_instance.h"
#include "single_instance_support.h"
#include "test_environment.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class OtherUser : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "acting as another user needs root";
        // Open the way down to the runtime folder, so that only the channel's own folder
        // stands between nobody and the channel.
        chmod(PrepareTestEnvironment().c_str(), 0711);
    }
    void TearDown() override {
        chmod(PrepareTestEnvironment().c_str(), 0700);
        chmod(std::getenv("XDG_RUNTIME_DIR"), 0700);
    }

    std::string LockPath(const SingleInstance& instance, const char* name) {
        return fs::path(instance.SocketPath()).parent_path().string() + "/" + name + ".lock";
    }
};

// Waits up to five seconds for the other end to close fd; answers 0 when it closed without a
// word, 1 when it answered, 2 when it stayed open.
int ClosedWithoutAnswer(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1)
        return 2;
    char answer[8];
    return recv(fd, answer, sizeof answer, 0) > 0 ? 1 : 0;
}

TEST_F(OtherUser, CannotPutAnythingWhereTheChannelLives) {
    SingleInstance start(QStringLiteral("SonavertSquat"));
    const std::string lock = LockPath(start, "SonavertSquat");
    const sockaddr_un address = SocketAddress(start.SocketPath());
    EXPECT_EQ(AsNobody([&] {
                  const int fd = open(lock.c_str(), O_CREAT | O_RDWR, 0666);
                  if (fd >= 0)
                      return 1;
                  const int server = socket(AF_UNIX, SOCK_STREAM, 0);
                  if (bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
                      0)
                      return 2;
                  return errno == EACCES ? 0 : 3;
              }),
              0);
    int cameForward = 0;
    ASSERT_TRUE(start.Listen([&cameForward] { ++cameForward; }));
    SingleInstance second(QStringLiteral("SonavertSquat"));
    EXPECT_TRUE(SecondStart(second));
    EXPECT_EQ(cameForward, 1);
}

TEST_F(OtherUser, ASocketOfTheirsInThePlayersPlaceDoesNotStopTheStart) {
    SingleInstance start(QStringLiteral("SonavertPlanted"));
    TempDir theirs;
    ASSERT_EQ(chown(theirs.Path().c_str(), NobodyId, NobodyId), 0);
    const std::string planted = theirs.File("planted.socket");
    const sockaddr_un address = SocketAddress(planted);
    int ready[2], stop[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(stop), 0);
    // Their socket answers "ok" to anyone at once, as a player would, and counts what it is
    // told.
    const pid_t theirSide = StartAsNobody([&] {
        const int server = socket(AF_UNIX, SOCK_STREAM, 0);
        if (bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(server, 8) != 0)
            return 90;
        chmod(address.sun_path, 0777);
        if (write(ready[1], "r", 1) != 1)
            return 91;
        int told = 0;
        for (;;) {
            pollfd p[2] = {{server, POLLIN, 0}, {stop[0], POLLIN, 0}};
            poll(p, 2, -1);
            if (p[1].revents)
                return told;
            const int client = accept(server, nullptr, nullptr);
            if (client < 0)
                continue;
            send(client, "ok\n", 3, MSG_NOSIGNAL);
            char got[64];
            pollfd c{client, POLLIN, 0};
            ssize_t n;
            while (poll(&c, 1, 2000) == 1 && (n = recv(client, got, sizeof got, 0)) > 0)
                told += int(n);
            close(client);
        }
    });
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    // Put where the player's socket belongs, as a name taken first would be.
    ASSERT_EQ(rename(planted.c_str(), start.SocketPath().c_str()), 0);

    EXPECT_FALSE(start.AnyRunning());
    EXPECT_FALSE(start.BringRunningForward()) << "taken for a running player";
    int cameForward = 0;
    EXPECT_TRUE(start.Listen([&cameForward] { ++cameForward; }));
    SingleInstance second(QStringLiteral("SonavertPlanted"));
    EXPECT_TRUE(SecondStart(second));
    EXPECT_EQ(cameForward, 1) << "the second start reached the user's own player";
    ASSERT_EQ(write(stop[1], "s", 1), 1);
    EXPECT_EQ(WaitForChild(theirSide), 0) << "bytes the other user's socket was told";
    for (int fd : {ready[0], ready[1], stop[0], stop[1]})
        close(fd);
}

TEST_F(OtherUser, CannotReachThePlayerAndIsRefusedWhenLetThrough) {
    SingleInstance player(QStringLiteral("SonavertRefuse"));
    int cameForward = 0;
    ASSERT_TRUE(player.Listen([&cameForward] { ++cameForward; }));
    const sockaddr_un address = SocketAddress(player.SocketPath());
    const std::string socketPath = player.SocketPath();
    EXPECT_EQ(AsNobody([&] {
                  if (RawConnect(address) >= 0)
                      return 1;
                  if (errno != EACCES)
                      return 2;
                  return unlink(socketPath.c_str()) == 0 ? 3 : 0;
              }),
              0)
        << "the folder is closed to others";

    // Let them through to the socket itself: the player's check of who is calling is all
    // that is left, and it turns them away at once, silent or not.
    chmod(std::getenv("XDG_RUNTIME_DIR"), 0711);
    chmod(socketPath.c_str(), 0777);
    EXPECT_EQ(AsNobody([&] {
                  int fds[11];
                  for (int& fd : fds) {
                      fd = RawConnect(address);
                      if (fd < 0)
                          return 10;
                  }
                  send(fds[10], "forward\n", 8, MSG_NOSIGNAL);
                  for (int fd : fds) {
                      if (const int result = ClosedWithoutAnswer(fd); result != 0)
                          return result;
                  }
                  return 0;
              }),
              0);
    EXPECT_EQ(cameForward, 0);
    SingleInstance second(QStringLiteral("SonavertRefuse"));
    EXPECT_TRUE(SecondStart(second));
    EXPECT_EQ(cameForward, 1);
}

} // namespace
