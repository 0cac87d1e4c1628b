#include "platform/window/single_instance.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr char Request[] = "forward\n";
constexpr std::size_t RequestLength = sizeof Request - 1;
constexpr char Answer[] = "ok\n";
// How long a second start waits for the player's answer.
constexpr int AnswerMs = 2000;
// How long a second start waits for a start that holds the name to begin listening: only the
// moment between taking the lock and binding, unless that start hangs.
constexpr auto NameWait = std::chrono::seconds(5);
// A client of the player has this long to send its request; a second start sends at once.
constexpr int ClientMs = 1000;
// Clients the player keeps at once; a newer one pushes out the oldest, which has been silent
// the longest.
constexpr std::size_t MaxClients = 8;

// A folder fit for the channel: a real folder (no link), the user's own, that no one else may
// write to.
bool IsPrivateFolder(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    passwd entry;
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::string CacheFolder() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        return cache;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.cache";
}

// Makes path and the folders on its way that are missing, each closed to others.
void MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos)
            return;
    }
}

// The machine's name, as far as it is safe in a file name.
std::string HostTag() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return "localhost";
    std::string tag;
    for (const char* c = host; *c && tag.size() < 64; ++c) {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                           (*c >= '0' && *c <= '9') || *c == '-' || *c == '.' || *c == '_';
        tag += plain ? *c : '_';
    }
    return tag.empty() || tag[0] == '.' ? "host" + tag : tag;
}

// The folder for a channel whose file names are up to nameLength bytes, or empty. The
// session's runtime folder when it is fit; else a folder of the user's own in the cache folder,
// named after the machine too, so that a home shared by several machines keeps one channel
// each.
std::string ChannelFolder(std::size_t nameLength) {
    const auto fits = [nameLength](const std::string& folder) {
        return folder.size() + 1 + nameLength < sizeof(sockaddr_un::sun_path) &&
               IsPrivateFolder(folder);
    };
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        if (fits(runtime))
            return runtime;
    }
    const std::string cache = CacheFolder();
    if (cache.empty())
        return {};
    const std::string folder = cache + "/sonavert-" + HostTag();
    MakeFolders(folder);
    return fits(folder) ? folder : std::string();
}

socklen_t Address(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size()); // fits: checked with the folder
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
}

// The other end was made by a process of this user.
bool PeerIsOwnUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer &&
           peer.uid == geteuid();
}

bool WaitFor(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    int ready;
    do
        ready = poll(&p, 1, ms);
    while (ready < 0 && errno == EINTR);
    return ready == 1 && (p.revents & events);
}

struct flock WholeFile(short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET; // from 0, to the end
    return range;
}

} // namespace

// One connection to the player, read as its bytes come.
class SingleInstance::Client : public QObject {
public:
    Client(int fd, QObject* parent) : QObject(parent), Fd(fd), Reader(fd, QSocketNotifier::Read) {
        Deadline.setSingleShot(true);
    }
    ~Client() override { Close(); }

    void Close() {
        if (Fd < 0)
            return;
        Reader.setEnabled(false);
        Deadline.stop();
        close(Fd);
        Fd = -1;
    }

    enum class State { Waiting, Complete, Wrong };
    // Takes what has come so far.
    State ReadSome() {
        for (;;) {
            const ssize_t n = recv(Fd, Got + Length, RequestLength - Length, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK ? State::Waiting : State::Wrong;
            // Closed: a probe that only looked, or a start that gave up.
            if (n == 0 || std::memcmp(Got + Length, Request + Length, std::size_t(n)) != 0)
                return State::Wrong;
            Length += std::size_t(n);
            if (Length == RequestLength)
                return State::Complete;
        }
    }

    int Fd;
    QSocketNotifier Reader;
    QTimer Deadline;
    char Got[RequestLength] = {};
    std::size_t Length = 0;
};

SingleInstance::SingleInstance(const QString& className) {
    const std::string name = className.toStdString();
    const std::string folder = ChannelFolder(name.size() + sizeof ".socket");
    if (folder.empty())
        return;
    Socket = folder + "/" + name + ".socket";
    LockFile = folder + "/" + name + ".lock";
}

SingleInstance::~SingleInstance() {
    for (Client* client : Clients)
        client->Close();
    if (Server >= 0) {
        delete Notifier;
        // Still under the lock: no other start can have bound the name meanwhile.
        unlink(Socket.c_str());
        close(Server);
    }
    if (Lock >= 0)
        close(Lock);
}

int SingleInstance::Connect() const {
    if (Socket.empty())
        return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address;
    const socklen_t length = Address(Socket, address);
    // Refused: nothing there, a socket a crashed player left, a full queue, or an end that is
    // not this user's.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || !PeerIsOwnUser(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool SingleInstance::NameHeld() const {
    if (LockFile.empty())
        return false;
    const int fd = open(LockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // Asks without taking the lock, so that looking never stands in the way of a start.
    struct flock probe = WholeFile(F_WRLCK);
    const bool held = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    close(fd);
    return held;
}

bool SingleInstance::AnyRunning() const {
    const int fd = Connect();
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

bool SingleInstance::BringRunningForward() const {
    const auto until = std::chrono::steady_clock::now() + NameWait;
    int fd;
    while ((fd = Connect()) < 0) {
        if (!NameHeld() || std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WaitFor(fd, POLLOUT, AnswerMs)) [[maybe_unused]]
        const ssize_t sent = send(fd, Request, RequestLength, MSG_NOSIGNAL);
    // The answer tells that the request was read, so this start may end.
    char answer[sizeof Answer];
    if (WaitFor(fd, POLLIN, AnswerMs)) [[maybe_unused]]
        const ssize_t got = recv(fd, answer, sizeof answer, 0);
    close(fd);
    return true;
}

bool SingleInstance::Listen(std::function<void()> comeForward) {
    ComeForward = std::move(comeForward);
    if (Socket.empty() || Server >= 0)
        return false;
    const int lock = open(LockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0)
        return false;
    struct stat info;
    struct flock hold = WholeFile(F_WRLCK);
    if (fstat(lock, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
        fcntl(lock, F_OFD_SETLK, &hold) != 0) {
        close(lock);
        return false;
    }
    // The name is ours. A socket still there is a crashed player's, unless a player answers on
    // it (its lock file was removed under it): that one is left alone.
    if (const int live = Connect(); live >= 0) {
        close(live);
        close(lock);
        return false;
    }
    unlink(Socket.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address;
    const socklen_t length = Address(Socket, address);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(fd, 16) != 0) {
        if (fd >= 0)
            close(fd);
        close(lock);
        return false;
    }
    // Sticky: a runtime folder's periodic clean-up leaves such files alone.
    chmod(Socket.c_str(), S_ISVTX | S_IRUSR | S_IWUSR);
    fchmod(lock, S_ISVTX | S_IRUSR | S_IWUSR);
    Server = fd;
    Lock = lock;
    Notifier = new QSocketNotifier(Server, QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, [this] { Accept(); });
    return true;
}

void SingleInstance::Accept() {
    for (;;) {
        const int fd = accept4(Server, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0 && (errno == EINTR || errno == ECONNABORTED))
            continue;
        if (fd < 0)
            return;
        if (!PeerIsOwnUser(fd)) {
            close(fd);
            continue;
        }
        if (Clients.size() >= MaxClients)
            Drop(Clients.front());
        auto* client = new Client(fd, this);
        Clients.push_back(client);
        const auto read = [this, client] {
            switch (client->ReadSome()) {
            case Client::State::Waiting:
                return;
            case Client::State::Wrong:
                Drop(client);
                return;
            case Client::State::Complete:
                Answered(client);
                return;
            }
        };
        connect(&client->Reader, &QSocketNotifier::activated, client, read);
        connect(&client->Deadline, &QTimer::timeout, client, [this, client] { Drop(client); });
        client->Deadline.start(ClientMs);
        read(); // a second start's request is usually there already
    }
}

void SingleInstance::Drop(Client* client) {
    Clients.erase(std::remove(Clients.begin(), Clients.end(), client), Clients.end());
    client->Close();
    client->deleteLater();
}

void SingleInstance::Answered(Client* client) {
    // Three bytes into an empty socket buffer: never waits.
    [[maybe_unused]] const ssize_t sent =
        send(client->Fd, Answer, sizeof Answer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    Drop(client);
    if (ComeForward)
        ComeForward();
}
