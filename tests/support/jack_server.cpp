#include "jack_server.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// JACK's server registry has room for a few servers and gives an entry back only to a server
// of the same name, or when a server ends cleanly: so the names are a small fixed set, tried
// in turn, and a name whose server is alive (another test's) makes jackd end at once.
constexpr int ServerNames = 6;

std::string ServerName(int i) {
    return "sonavert-test-" + std::to_string(i);
}

bool Answers(const std::string& name) {
    jack_status_t status{};
    jack_client_t* client =
        jack_client_open("probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                         &status, name.c_str());
    if (!client)
        return false;
    jack_client_close(client);
    return true;
}

void Silent(const char*) {}

} // namespace

JackServer::~JackServer() {
    Stop();
}

std::string JackServer::Start(int rate, int period) {
    Stop();
    // JACK's library reports a server it cannot reach on stderr, at every try while it starts.
    jack_set_error_function(Silent);
    jack_set_info_function(Silent);
    // A JACK client writes to its server's socket: a server that went away must not end the
    // test with SIGPIPE but answer an error.
    signal(SIGPIPE, SIG_IGN);
    const std::string rateArg = std::to_string(rate);
    const std::string periodArg = std::to_string(period);
    std::string failure;
    // Begins at a name of its own for each process, so that tests running side by side seldom
    // meet at one.
    const int first = static_cast<int>(getpid() % ServerNames);
    // Every name taken by tests running beside this one (more of them than names): the names
    // are tried again until one is free, for a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    do {
        bool allTaken = true;
        for (int n = 0; n < ServerNames; ++n) {
            ServerName = ::ServerName((first + n) % ServerNames);
            failure = StartAs(rateArg, periodArg);
            if (failure.empty())
                return {};
            if (failure == "jackd is not installed (Debian package jackd1)")
                return failure;
            allTaken = allTaken && failure.ends_with("is another test's");
        }
        if (!allTaken)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return failure;
}

std::string JackServer::StartAs(const std::string& rateArg, const std::string& periodArg) {
    // jack1 keeps its metadata store in the folder of the server JACK_DEFAULT_SERVER names
    // ("default" without it), whatever the server's own name; without that folder the server
    // takes two clients and, once they have gone, no other. It is made as the default server
    // would make it.
    const std::string shm = "/dev/shm/jack-" + std::to_string(getuid());
    mkdir(shm.c_str(), 0700);
    mkdir((shm + "/default").c_str(), 0700);
    // A lock of the name's own, held while the server runs: two tests starting at once must
    // not both take the first server that answers to a name for theirs.
    LockFd = open(("/tmp/" + ServerName + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (LockFd < 0)
        return "cannot make the lock of " + ServerName;
    if (flock(LockFd, LOCK_EX | LOCK_NB) != 0) {
        Unlock();
        return "jackd " + ServerName + " is another test's";
    }
    // Another test's server of that name: jackd would end as it should, but a probe must not
    // take that server for ours.
    if (Answers(ServerName)) {
        Unlock();
        return "jackd " + ServerName + " is another test's";
    }
    // jackd keeps its metadata store in the folder of the default server's name, not of the
    // name it is given: under another name (the test environment's) the store is missing,
    // and the server crashes at the first client that closes. So it starts with its own.
    const char* const previous = std::getenv("JACK_DEFAULT_SERVER");
    const std::string before = previous ? previous : "";
    setenv("JACK_DEFAULT_SERVER", ServerName.c_str(), 1);
    const pid_t parent = getpid();
    Pid = fork();
    if (Pid != 0) {
        if (previous)
            setenv("JACK_DEFAULT_SERVER", before.c_str(), 1);
        else
            unsetenv("JACK_DEFAULT_SERVER");
    }
    if (Pid < 0) {
        Unlock();
        return "cannot fork to start jackd";
    }
    if (Pid == 0) {
        // A test that crashes, or that a time limit kills, takes its server with it: left
        // running, it would hold one of the few names for every later test.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        // The metadata store goes in the folder of the default server it names, made above;
        // a server named by an earlier test is not this one's.
        unsetenv("JACK_DEFAULT_SERVER");
        // Without realtime scheduling (none is granted here), and with a client timeout long
        // enough for a busy machine.
        execlp("jackd", "jackd", "-n", ServerName.c_str(), "-r", "-t", "10000", "-d", "dummy", "-r",
               rateArg.c_str(), "-p", periodArg.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(Pid, &status, WNOHANG) == Pid) {
            Pid = -1;
            Unlock();
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
                return "jackd is not installed (Debian package jackd1)";
            return "jackd " + ServerName + " ended before it answered";
        }
        if (Answers(ServerName)) {
            setenv("JACK_DEFAULT_SERVER", ServerName.c_str(), 1);
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Stop();
    return "jackd " + ServerName + " did not answer within 20 seconds";
}

void JackServer::Unlock() {
    if (LockFd >= 0)
        close(LockFd);
    LockFd = -1;
}

void JackServer::Stop() {
    if (Pid <= 0) {
        Unlock();
        return;
    }
    unsetenv("JACK_DEFAULT_SERVER");
    kill(Pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(Pid, nullptr, WNOHANG) == Pid) {
            Pid = -1;
            Unlock();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Kill();
}

void JackServer::Kill() {
    if (Pid <= 0)
        return;
    unsetenv("JACK_DEFAULT_SERVER");
    kill(Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);
    Pid = -1;
    Unlock();
}

JackMidiRecorder::JackMidiRecorder(const std::string& clientName) {
    jack_status_t status{};
    Client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (!Client) {
        Failure = "the recording client cannot reach the JACK server";
        return;
    }
    Port = jack_port_register(Client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    Received.reserve(1 << 16);
    if (!Port || jack_set_process_callback(Client, Process, this) != 0 ||
        jack_activate(Client) != 0) {
        Failure = "the recording client cannot make its MIDI port";
        jack_client_close(Client);
        Client = nullptr;
    }
}

JackMidiRecorder::~JackMidiRecorder() {
    if (Client) {
        jack_deactivate(Client);
        jack_client_close(Client);
    }
}

std::string JackMidiRecorder::PortName() const {
    return Port ? jack_port_name(Port) : "";
}

int JackMidiRecorder::Process(std::uint32_t frames, void* data) {
    auto* self = static_cast<JackMidiRecorder*>(data);
    void* buffer = jack_port_get_buffer(self->Port, frames);
    const std::uint32_t start = jack_last_frame_time(self->Client);
    const double seen =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const std::uint32_t count = jack_midi_get_event_count(buffer);
    std::lock_guard guard(self->Lock);
    ++self->CycleCount;
    for (std::uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event{};
        if (jack_midi_event_get(&event, buffer, i) != 0)
            continue;
        const jack_nframes_t frame = start + event.time;
        const double played = static_cast<double>(jack_frames_to_time(self->Client, frame)) / 1e6;
        self->Received.push_back({frame, {event.buffer, event.buffer + event.size}, seen, played});
    }
    return 0;
}

std::vector<JackMidiRecorder::Arrival> JackMidiRecorder::Arrivals() const {
    std::lock_guard guard(Lock);
    return Received;
}

std::uint32_t JackMidiRecorder::Now() const {
    return Client ? jack_frame_time(Client) : 0;
}

int JackMidiRecorder::SampleRate() const {
    return Client ? static_cast<int>(jack_get_sample_rate(Client)) : 0;
}

std::size_t JackMidiRecorder::Count() const {
    std::lock_guard guard(Lock);
    return Received.size();
}

std::uint64_t JackMidiRecorder::Cycles() const {
    std::lock_guard guard(Lock);
    return CycleCount;
}
