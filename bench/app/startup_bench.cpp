// Start-up time: from starting a process to its main window being mapped on the X server,
// for the player and for a minimal Qt program that opens one window, measured in turns in the
// same run. Run it on an X server (xvfb-run does):
//
//     startup_bench PLAYER PLAYLIST MINIMAL [RUNS]
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from fork to the first top-level window mapped, or a negative number.
double TimeToWindow(Display* display, const std::vector<std::string>& command,
                    const std::string& home) {
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True); // drop what came before
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
        std::vector<char*> args;
        for (const std::string& arg : command)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    double elapsed = -1;
    const int fd = ConnectionNumber(display);
    while (elapsed < 0) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && elapsed < 0)
                elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        if (elapsed >= 0)
            break;
        fd_set read;
        FD_ZERO(&read);
        FD_SET(fd, &read);
        timeval wait{10, 0};
        if (select(fd + 1, &read, nullptr, nullptr, &wait) <= 0)
            break;
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    return elapsed;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: startup_bench PLAYER PLAYLIST MINIMAL [RUNS]\n");
        return 2;
    }
    const int runs = argc > 4 ? std::atoi(argv[4]) : 15;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup_bench: no X display (run it under xvfb-run)\n");
        return 1;
    }
    char pattern[] = "/tmp/sonavert-startup-XXXXXX";
    const std::string home = mkdtemp(pattern);
    std::system(("mkdir -p " + home + "/config " + home + "/runtime && chmod 700 " + home +
                 "/runtime")
                    .c_str());
    std::vector<double> player, minimal;
    // One of each first, unmeasured, so both start with warm caches.
    TimeToWindow(display, {argv[1], argv[2]}, home);
    TimeToWindow(display, {argv[3]}, home);
    for (int i = 0; i < runs; ++i) {
        player.push_back(TimeToWindow(display, {argv[1], argv[2]}, home));
        minimal.push_back(TimeToWindow(display, {argv[3]}, home));
    }
    const double p = Median(player), m = Median(minimal);
    std::printf("start-up to window, median of %d: player %.1f ms, minimal Qt window %.1f ms, "
                "ratio %.2f\n",
                runs, p, m, p / m);
    std::system(("rm -rf " + home).c_str());
    XCloseDisplay(display);
    return 0;
}
