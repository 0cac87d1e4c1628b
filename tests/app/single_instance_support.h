// Helpers for the single-instance tests: a second start run beside the player's event loop,
// raw clients of the channel, and a hostile side that runs as another user.
#pragma once

#include "platform/window/single_instance.h"

#include <QCoreApplication>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The unprivileged user the hostile side runs as.
constexpr uid_t NobodyId = 65534;

// Runs second.BringRunningForward() on a thread while this one keeps the player's events going,
// as the player's UI thread would. took: how long the second start took.
inline bool SecondStart(const SingleInstance& second, std::chrono::milliseconds* took = nullptr) {
    std::atomic<bool> done = false;
    bool found = false;
    const auto start = std::chrono::steady_clock::now();
    std::thread thread([&] {
        found = second.BringRunningForward();
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread.join();
    if (took)
        *took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
    QCoreApplication::processEvents();
    return found;
}

// The address of a socket file.
inline sockaddr_un SocketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// A connection to the socket at address, or -1 with errno set.
inline int RawConnect(const sockaddr_un& address) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Starts body in a child process that has dropped to the user nobody; its exit status is
// body's answer, or 99 when it could not become nobody. The child makes only system calls: the
// test prepares everything before.
inline pid_t StartAsNobody(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0 ||
            geteuid() != NobodyId)
            _exit(99);
        _exit(body());
    }
    return pid;
}

// Waits for the child to end, keeping this process's events going meanwhile so that a player
// in it can answer the child; answers its exit status, or -1 when it did not end normally.
inline int WaitForChild(pid_t pid) {
    if (pid < 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs body as nobody to its end.
inline int AsNobody(const std::function<int()>& body) {
    return WaitForChild(StartAsNobody(body));
}
