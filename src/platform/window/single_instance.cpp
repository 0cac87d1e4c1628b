#include "platform/window/single_instance.h"

#include <QCryptographicHash>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char Request[] = "forward\n";
constexpr char Answer[] = "ok\n";
constexpr int WaitMs = 2000;

// Players of one user in separate sessions (or test runs, each with a runtime folder of its
// own) do not see each other.
std::string SessionTag() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return {};
    return "-" + QCryptographicHash::hash(runtime, QCryptographicHash::Sha1)
                     .toHex()
                     .left(12)
                     .toStdString();
}

socklen_t Address(const std::string& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // sun_path[0] stays NUL: the abstract namespace.
    const std::size_t length = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

bool WaitFor(int fd, short events) {
    pollfd p{fd, events, 0};
    return poll(&p, 1, WaitMs) == 1 && (p.revents & events);
}

} // namespace

SingleInstance::SingleInstance(const QString& className)
    : Name(className.toStdString() + "-" + std::to_string(getuid()) + SessionTag()) {}

SingleInstance::~SingleInstance() {
    if (Server >= 0)
        close(Server);
}

int SingleInstance::Connect() const {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address;
    const socklen_t length = Address(Name, address);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool SingleInstance::AnyRunning() const {
    const int fd = Connect();
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

bool SingleInstance::BringRunningForward() const {
    const int fd = Connect();
    if (fd < 0)
        return false;
    if (WaitFor(fd, POLLOUT)) [[maybe_unused]]
        const ssize_t sent = send(fd, Request, sizeof Request - 1, MSG_NOSIGNAL);
    // The answer tells that the request was read, so this start may end.
    char answer[8];
    if (WaitFor(fd, POLLIN)) [[maybe_unused]]
        const ssize_t got = recv(fd, answer, sizeof answer, 0);
    close(fd);
    return true;
}

bool SingleInstance::Listen(std::function<void()> comeForward) {
    ComeForward = std::move(comeForward);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    sockaddr_un address;
    const socklen_t length = Address(Name, address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return false;
    }
    Server = fd;
    Notifier = new QSocketNotifier(Server, QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, [this] { Accept(); });
    return true;
}

void SingleInstance::Accept() {
    for (;;) {
        const int client = accept4(Server, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        // A second start writes its request at once; one that only looks (AnyRunning)
        // closes without a word.
        char request[sizeof Request] = {};
        std::size_t got = 0;
        while (got < sizeof Request - 1 && WaitFor(client, POLLIN)) {
            const ssize_t n = recv(client, request + got, sizeof Request - 1 - got, 0);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        if (got == sizeof Request - 1 && std::memcmp(request, Request, got) == 0) {
            [[maybe_unused]] const ssize_t sent =
                send(client, Answer, sizeof Answer - 1, MSG_NOSIGNAL);
            if (ComeForward)
                ComeForward();
        }
        close(client);
    }
}
