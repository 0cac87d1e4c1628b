/*
 * Runs a private sound server as child processes and talks to it through the command-line tools
 * pactl and parec. The constructor points PULSE_SERVER at a socket in the fresh folder, so it has
 * to come before any client connects; Start then spawns the server and polls it with pactl until
 * it answers. A recording is a file that parec writes: its size tells the frames so far, and
 * StopRecording reads the samples back from it. Each child's pid is kept in a member that is
 * positive while the child is ours to signal and reap, and -1 otherwise.
 */
#include "sound_server.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program. Spawn hands it on as it stands at each call, so
// children see the PULSE_SERVER set by the constructor.
extern char** environ;

namespace {

// Starts argv[0] (looked up on PATH) with its output to out (or /dev/null), stdin empty.
pid_t Spawn(const std::vector<std::string>& args, const std::string& out, bool errToo) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string target = out.empty() ? "/dev/null" : out;
    // Opened in the child and truncated: each new start of a server begins its log afresh.
    posix_spawn_file_actions_addopen(&actions, 1, target.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // The copy has to come after descriptor 1 is opened. Sharing one open file also shares its
    // offset, so output and errors follow each other instead of overwriting.
    if (errToo)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    // The pointers lead into args' own strings, which outlive the spawn call.
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int WaitFor(pid_t pid) {
    int status = 0;
    // A signal caught by the test can interrupt the wait; without another try the child would stay
    // unreaped.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Whether pid has ended (and is reaped); its status in status.
bool Ended(pid_t pid, int& status) {
    // With WNOHANG, waitpid answers 0 while the child still runs. Once this is true the pid is
    // free for reuse, so the caller must forget it.
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

} // namespace

SoundServer::SoundServer(Kind kind) : Which(kind) {
    Home = Dir.File("server");
    ::mkdir(Home.c_str(), 0700);
    // pipewire-pulse keeps its socket in PULSE_RUNTIME_PATH.
    Socket = kind == Kind::PulseAudio ? Dir.File("native") : Home + "/runtime/native";
    Recording = Dir.File("monitor.raw");
    if (const char* old = std::getenv("PULSE_SERVER")) {
        HadServer = true;
        // Copied, since the setenv below may invalidate the pointer from getenv.
        OldServer = old;
    }
    ::setenv("PULSE_SERVER", ("unix:" + Socket).c_str(), 1);
    // No client of this process may start a server of its own when ours is gone.
    const std::string config = Dir.File("client.conf");
    WriteBytes(config, "autospawn = no\n");
    ::setenv("PULSE_CLIENTCONFIG", config.c_str(), 1);
}

SoundServer::~SoundServer() {
    StopRecording();
    // Clients before what they lean on: the server, the session manager, the daemon, then the bus.
    for (pid_t* process : {&Server, &Session, &Daemon, &Bus}) {
        // A pid of -1 must not reach kill, where it means every process we may signal. SIGCONT
        // goes first because a frozen process keeps SIGTERM pending, and the wait below would
        // never end.
        if (*process > 0) {
            ::kill(*process, SIGCONT);
            ::kill(*process, SIGTERM);
            WaitFor(*process);
            *process = -1;
        }
    }
    if (HadServer)
        ::setenv("PULSE_SERVER", OldServer.c_str(), 1);
    else
        ::unsetenv("PULSE_SERVER");
    ::unsetenv("PULSE_CLIENTCONFIG");
}

namespace {

// The environment a server of ours runs in: its own home, runtime and state folders, and the
// bus given (PipeWire's session manager wants one), or none.
std::vector<std::string> ServerEnvironment(const std::string& home, const std::string& bus) {
    // The start of an env command line; the caller appends the program and its arguments. The
    // variables thus change for that child alone, not for the test's process.
    return {"env",
            "HOME=" + home,
            "XDG_RUNTIME_DIR=" + home,
            "XDG_CONFIG_HOME=" + home + "/config",
            "XDG_STATE_HOME=" + home + "/state",
            "PULSE_RUNTIME_PATH=" + home + "/runtime",
            "PULSE_STATE_PATH=" + home + "/state",
            "DBUS_SESSION_BUS_ADDRESS=" + (bus.empty() ? std::string("disabled:") : bus)};
}

} // namespace

bool SoundServer::Start() {
    if (Server > 0)
        return true;
    if (Which == Kind::PipeWire)
        return StartPipeWire();
    std::vector<std::string> args = ServerEnvironment(Home, "");
    for (const std::string& arg : {
             // Without the default script (-n) only the modules named here are loaded. Staying in
             // the foreground keeps the spawned pid the server's own, which Kill and Freeze
             // signal.
             std::string("pulseaudio"),
             std::string("-n"),
             std::string("--daemonize=no"),
             std::string("--exit-idle-time=-1"),
             std::string("--use-pid-file=false"),
             std::string("--log-target=stderr"),
             std::string("-L"),
             "module-native-protocol-unix socket=" + Socket + " auth-anonymous=1",
             std::string("-L"),
             std::string("module-null-sink sink_name=") + SinkName +
                 " rate=" + std::to_string(Rate),
             std::string("-L"),
             std::string("module-suspend-on-idle timeout=1"),
         })
        args.push_back(arg);
    Server = Spawn(args, Dir.File("server.log"), true);
    // What is spawned is env, so a missing pulseaudio gets past this check and shows as an early
    // end in WaitUntilAnswering.
    if (Server < 0) {
        Why = "could not start pulseaudio (install pulseaudio and pulseaudio-utils: scripts/setup)";
        return false;
    }
    return WaitUntilAnswering(Server, Dir.File("server.log"));
}

bool SoundServer::StartPipeWire() {
    const std::string busSocket = Home + "/bus";
    // Kill ends only pipewire-pulse; the bus, the daemon and the session manager live on, and a
    // second Start reuses them.
    if (Bus <= 0) {
        Bus = Spawn({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + busSocket},
                    Dir.File("bus.log"), true);
        // At most 200 waits of 10 ms, about 2 s. Running out is no error here: Start's result
        // rests on the server's answer later.
        for (int i = 0; i < 200 && !Exists(busSocket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The graph at the null sink's rate, as the song's: nothing is resampled on the way.
    const std::string conf = Home + "/config/pipewire/pipewire.conf.d";
    // Written before the daemon is spawned, as it reads its configuration when it starts.
    std::filesystem::create_directories(conf);
    WriteBytes(conf + "/rate.conf",
               "context.properties = { default.clock.rate = " + std::to_string(Rate) +
                   " default.clock.quantum = 2048 default.clock.min-quantum = 2048 }\n");
    const std::vector<std::string> env = ServerEnvironment(Home, "unix:path=" + busSocket);
    const auto spawn = [&](const char* program, const std::string& log) {
        std::vector<std::string> args = env;
        args.push_back(program);
        return Spawn(args, log, true);
    };
    if (Daemon <= 0) {
        Daemon = spawn("pipewire", Dir.File("pipewire.log"));
        // The session manager needs the daemon's socket.
        for (int i = 0; i < 200 && !Exists(Home + "/pipewire-0"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Session = spawn("wireplumber", Dir.File("wireplumber.log"));
    }
    Server = spawn("pipewire-pulse", Dir.File("server.log"));
    if (Bus < 0 || Daemon < 0 || Session < 0 || Server < 0) {
        Why = "could not start PipeWire (install pipewire-pulse and wireplumber: scripts/setup)";
        return false;
    }
    if (!WaitUntilAnswering(Server, Dir.File("server.log")))
        return false;
    // Looked for first, so that a restart which still finds the sink doesn't load a second one.
    if (Pactl("list short sinks").find(SinkName) == std::string::npos) {
        Pactl(std::string("load-module module-null-sink sink_name=") + SinkName +
              " rate=" + std::to_string(Rate));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Pactl("list short sinks").find(SinkName) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) {
                Why = "PipeWire made no null sink: " + ReadBytes(Dir.File("server.log"));
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // Streams that name no device then play into the sink being recorded.
    Pactl(std::string("set-default-sink ") + SinkName);
    return true;
}

bool SoundServer::WaitUntilAnswering(pid_t server, const std::string& log) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (Ended(server, status)) {
            // Ended has already reaped it; a pid left here would be signalled and waited for again
            // by Kill or the destructor.
            Server = -1;
            Why = "the sound server ended at its start (is it installed? scripts/setup installs "
                  "it): " +
                  ReadBytes(log);
            return false;
        }
        int code = -1;
        const std::string info = RunPactl("info", &code);
        // PulseAudio loads its sink from the command line, so its name must show in the answer
        // too. PipeWire's is made only after this returns, and waiting for it here would run into
        // the deadline.
        if (code == 0 && (Which == Kind::PipeWire || info.find(SinkName) != std::string::npos))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Why = "the sound server did not answer within 20 s: " + ReadBytes(log);
    // Leaves Server at -1, so that a later Start spawns anew instead of taking this one as
    // running.
    Kill();
    return false;
}

void SoundServer::Kill() {
    if (Server <= 0)
        return;
    ::kill(Server, SIGKILL);
    WaitFor(Server);
    Server = -1;
}

// The process and its sockets stay, so clients get no error, only silence. Start still counts a
// frozen server as running.
void SoundServer::Freeze() {
    if (Server > 0)
        ::kill(Server, SIGSTOP);
}

void SoundServer::Thaw() {
    if (Server > 0)
        ::kill(Server, SIGCONT);
}

// Splits at spaces with no quoting, so no single argument can hold one: "list short sinks" becomes
// pactl, list, short, sinks. Each call overwrites the same pactl.out, so two must not run at once.
std::string SoundServer::RunPactl(const std::string& arguments, int* status) const {
    const std::string out = Dir.File("pactl.out");
    std::vector<std::string> args = {"pactl"};
    std::size_t at = 0;
    while (at < arguments.size()) {
        const std::size_t space = arguments.find(' ', at);
        const std::size_t end = space == std::string::npos ? arguments.size() : space;
        // Two spaces in a row give an empty piece, skipped here.
        if (end > at)
            args.push_back(arguments.substr(at, end - at));
        at = end + 1;
    }
    const pid_t pid = Spawn(args, out, false);
    if (pid < 0) {
        *status = -1;
        return {};
    }
    // An end by a signal gives -1, apart from pactl's own exit codes.
    const int result = WaitFor(pid);
    *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return ReadBytes(out);
}

std::string SoundServer::Pactl(const std::string& arguments) const {
    int status = 0;
    std::string out = RunPactl(arguments, &status);
    return status == 0 ? out : std::string();
}

int SoundServer::SinkInputs() const {
    int status = 0;
    const std::string out = RunPactl("list short sink-inputs", &status);
    // -1 keeps a failed pactl apart from a server with no streams, which gives 0.
    if (status != 0)
        return -1;
    int lines = 0;
    for (char c : out)
        lines += c == '\n';
    return lines;
}

std::string SoundServer::SinkState() const {
    const std::string out = Pactl("list short sinks");
    const std::size_t at = out.find(SinkName);
    if (at == std::string::npos)
        return {};
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end == std::string::npos ? end : end - at);
    // The fields are parted by tabs and the state is the last: "sonavert_test_sink\t...\tIDLE"
    // gives IDLE.
    const std::size_t tab = line.rfind('\t');
    return tab == std::string::npos ? line : line.substr(tab + 1);
}

bool SoundServer::StartRecording() {
    StopRecording();
    // parec's errors go to /dev/null, not into the file, where they would be read as samples.
    Recorder =
        Spawn({"parec", "-d", std::string(SinkName) + ".monitor", "--raw", "--format=float32le",
               "--rate=" + std::to_string(Rate), "--channels=2", "--latency-msec=10"},
              Recording, false);
    if (Recorder <= 0) {
        Why = "could not start parec (install pulseaudio-utils: scripts/setup)";
        return false;
    }
    // parec reaches the monitor in its own time, and a song started before that would be
    // recorded without its beginning (the place where its sound stopped then reads late): the
    // recording has begun once the monitor's first frames, silence while nothing plays (the
    // recorder keeps the sink awake), are in its file.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (RecordedFrames() == 0) {
        if (std::chrono::steady_clock::now() > until) {
            Why = "parec recorded nothing from the monitor within 10 s";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::int64_t SoundServer::RecordedFrames() const {
    struct stat info {};
    if (::stat(Recording.c_str(), &info) != 0)
        return 0;
    // A frame is two 4-byte floats: 352800 bytes are 44100 frames, one second. A frame written
    // only in part isn't counted.
    return static_cast<std::int64_t>(info.st_size) / 8;
}

std::vector<float> SoundServer::StopRecording() {
    if (Recorder <= 0)
        return {};
    ::kill(Recorder, SIGINT);
    // Only after parec has ended is the file complete, so the wait comes before the read.
    WaitFor(Recorder);
    Recorder = -1;
    const std::string bytes = ReadBytes(Recording);
    // The left sample is the first 4 of each 8 bytes; 20 bytes give 2 samples, the half frame at
    // the end being dropped.
    std::vector<float> left(bytes.size() / 8);
    for (std::size_t i = 0; i < left.size(); ++i)
        std::memcpy(&left[i], bytes.data() + i * 8, sizeof(float));
    return left;
}
