// Watches an X server (Xvfb) for a program's first window: when it is mapped, and when the
// first drawing lands inside it (the server's DAMAGE extension, on the root window, which
// sees what every client draws on the screen). Also starts and ends the programs measured,
// each in a home of its own, and reads their CPU time and peak memory.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcbext.h>
// The DAMAGE extension's wire format, from the X protocol headers.
#include <X11/Xproto.h>
#include <X11/extensions/damageproto.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Watch {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Quantiles of a sample: the median and the spread the tables print.
struct Spread {
    double Median = 0, Low = 0, High = 0, Min = 0, Max = 0;
};

inline double Quantile(std::vector<double> values, double q) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

inline Spread Spreads(const std::vector<double>& values) {
    Spread s;
    if (values.empty())
        return s;
    s.Median = Quantile(values, 0.5);
    s.Low = Quantile(values, 0.25);
    s.High = Quantile(values, 0.75);
    s.Min = *std::min_element(values.begin(), values.end());
    s.Max = *std::max_element(values.begin(), values.end());
    return s;
}

// "median [quartiles] (min-max)" with the given format for each number.
inline std::string Text(const std::vector<double>& values, const char* format = "%.2f") {
    const Spread s = Spreads(values);
    const auto one = [&](double v) {
        char text[32];
        std::snprintf(text, sizeof text, format, v);
        return std::string(text);
    };
    return one(s.Median) + " [" + one(s.Low) + "-" + one(s.High) + "] (" + one(s.Min) + "-" +
           one(s.Max) + ")";
}

// A program to start: its arguments, the home (XDG_CONFIG_HOME, XDG_RUNTIME_DIR) it runs in,
// and the session bus it finds there: none unless Bus names one's address. (Its home's
// runtime folder holds no bus socket, so a program given none finds none.)
struct Program {
    std::vector<std::string> Args;
    std::string Home;
    std::string Bus;
};

inline pid_t Launch(const Program& program) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        if (!program.Home.empty()) {
            setenv("XDG_CONFIG_HOME", (program.Home + "/config").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (program.Home + "/runtime").c_str(), 1);
        }
        if (program.Bus.empty())
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            setenv("DBUS_SESSION_BUS_ADDRESS", program.Bus.c_str(), 1);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(126);
        std::vector<char*> args;
        for (const std::string& arg : program.Args)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return child;
}

struct Ended {
    bool Ok = false;
    double CpuSeconds = 0;
    double PeakMiB = 0;
};

// Waits for the child (after SIGTERM when stop is true) and answers its resource use.
inline Ended Reap(pid_t child, bool stop) {
    if (stop)
        kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    Ended ended;
    if (wait4(child, &status, 0, &usage) != child)
        return ended;
    ended.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ended.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    ended.PeakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return ended;
}

// A running process's CPU seconds so far, from /proc.
inline double ProcessCpu(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14)
            ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class Display {
public:
    Display() {
        Connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(Connection))
            return;
        Root = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(Connection, Root, XCB_CW_EVENT_MASK, &mask);
        Ok = StartDamage();
        xcb_flush(Connection);
    }
    ~Display() { xcb_disconnect(Connection); }

    bool Ok = false;

    struct Times {
        double Mapped = -1;  // ms from the start to the first top-level window mapped
        double Painted = -1; // ms to the first drawing inside it
    };

    // Starts program and watches for its window; the program is left running.
    Times WatchStart(const Program& program, pid_t& child) {
        Drain();
        Times times;
        const auto start = Clock::now();
        child = Launch(program);
        xcb_window_t window = 0;
        int x = 0, y = 0, w = 0, h = 0;
        bool placed = false;
        std::vector<std::pair<double, xRectangle>> damage; // before the window was placed
        const int fd = xcb_get_file_descriptor(Connection);
        while (times.Painted < 0 && Ms(start, Clock::now()) < 20000) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(Connection)) {
                const double at = Ms(start, Clock::now());
                const int type = event->response_type & 0x7F;
                if (type == XCB_MAP_NOTIFY && window == 0) {
                    window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
                    times.Mapped = at;
                    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(
                        Connection, xcb_get_geometry(Connection, window), nullptr);
                    if (g != nullptr) {
                        x = g->x, y = g->y, w = g->width, h = g->height;
                        placed = true;
                        free(g);
                    }
                } else if (type == DamageEvent) {
                    const auto* notify = reinterpret_cast<const xDamageNotifyEvent*>(event);
                    damage.emplace_back(at, notify->area);
                }
                free(event);
            }
            if (placed) {
                for (const auto& [at, area] : damage) {
                    if (area.x < x + w && area.x + area.width > x && area.y < y + h &&
                        area.y + area.height > y) {
                        times.Painted = at;
                        break;
                    }
                }
                damage.clear();
            }
            if (times.Painted >= 0)
                break;
            fd_set read;
            FD_ZERO(&read);
            FD_SET(fd, &read);
            timeval wait{0, 20000};
            select(fd + 1, &read, nullptr, nullptr, &wait);
        }
        return times;
    }

    // Drops the events that came so far.
    void Drain() {
        Sync();
        while (xcb_generic_event_t* event = xcb_poll_for_event(Connection))
            free(event);
    }

private:
    // Waits for the server to have handled everything sent, and sent its events.
    void Sync() {
        free(xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), nullptr));
    }

    // Asks for every drawing on the root window (and so on the whole screen) as rectangles.
    bool StartDamage() {
        const char name[] = "DAMAGE";
        xcb_query_extension_reply_t* ext = xcb_query_extension_reply(
            Connection, xcb_query_extension(Connection, sizeof name - 1, name), nullptr);
        if (ext == nullptr || !ext->present) {
            free(ext);
            return false;
        }
        DamageEvent = ext->first_event + XDamageNotify;
        free(ext);
        {
            xDamageQueryVersionReq request{};
            request.damageReqType = X_DamageQueryVersion;
            request.majorVersion = 1;
            request.minorVersion = 1;
            const unsigned sequence =
                SendDamage(&request, sz_xDamageQueryVersionReq, X_DamageQueryVersion, false);
            xcb_generic_error_t* error = nullptr;
            void* reply = xcb_wait_for_reply(Connection, sequence, &error);
            const bool answered = reply != nullptr && error == nullptr;
            free(reply);
            free(error);
            if (!answered)
                return false;
        }
        xDamageCreateReq request{};
        request.damageReqType = X_DamageCreate;
        request.damage = xcb_generate_id(Connection);
        request.drawable = Root;
        request.level = 0; // every rectangle drawn
        xcb_generic_error_t* error = xcb_request_check(
            Connection, {SendDamage(&request, sz_xDamageCreateReq, X_DamageCreate, true)});
        const bool made = error == nullptr;
        free(error);
        return made;
    }

    // Sends one request of the DAMAGE extension, checked; answers its sequence number. xcb
    // finds the extension's opcode by its name and puts it into the request.
    unsigned SendDamage(void* request, std::size_t length, std::uint8_t opcode, bool noReply) {
        static xcb_extension_t extension = {"DAMAGE", 0};
        const xcb_protocol_request_t protocol = {2, &extension, opcode,
                                                 static_cast<std::uint8_t>(noReply ? 1 : 0)};
        iovec parts[4];
        parts[2].iov_base = request;
        parts[2].iov_len = length;
        parts[3].iov_base = nullptr;
        parts[3].iov_len = 0;
        return xcb_send_request(Connection, XCB_REQUEST_CHECKED, parts + 2, &protocol);
    }

    xcb_connection_t* Connection = nullptr;
    xcb_window_t Root = 0;
    int DamageEvent = -1;
};

// A private session bus (dbus-daemon --session) for the programs measured with one; it ends
// with the object. Address is empty when the daemon did not start.
class SessionBus {
public:
    SessionBus() {
        FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        if (out == nullptr)
            return;
        char line[512] = {};
        if (std::fgets(line, sizeof line, out) != nullptr) {
            Address = line;
            if (!Address.empty() && Address.back() == '\n')
                Address.pop_back();
        }
        if (std::fgets(line, sizeof line, out) != nullptr)
            Pid = static_cast<pid_t>(std::atoi(line));
        pclose(out);
        if (Pid <= 0)
            Address.clear();
    }
    ~SessionBus() {
        if (Pid > 0)
            kill(Pid, SIGTERM);
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    std::string Address;

private:
    pid_t Pid = -1;
};

// A home of its own for one program: config and runtime folders.
inline std::string MakeHome(const std::string& parent, const std::string& name) {
    const std::string home = parent + "/" + name;
    std::system(("mkdir -p " + home + "/config/Quorvanstead " + home + "/runtime && chmod 700 " +
                 home + "/runtime")
                    .c_str());
    return home;
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace Watch
