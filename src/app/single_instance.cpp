#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace {

constexpr char Request[] = "forward\n";
constexpr int WaitMs = 2000;

} // namespace

namespace {

// The user's session: players of one user in separate sessions (or test runs, each with a
// runtime folder of its own) do not see each other.
QString SessionTag() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return {};
    return QLatin1Char('-') +
           QString::fromLatin1(
               QCryptographicHash::hash(runtime, QCryptographicHash::Sha1).toHex().left(12));
}

} // namespace

SingleInstance::SingleInstance(const QString& name)
    : Name(name + QLatin1Char('-') + QString::number(getuid()) + SessionTag()) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::BringRunningForward() {
    QLocalSocket socket;
    // The running player listens in the abstract namespace: no socket file is left behind
    // by a player that crashed.
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(Name);
    if (!socket.waitForConnected(WaitMs))
        return false;
    socket.write(Request);
    socket.waitForBytesWritten(WaitMs);
    // The answer tells that the request was read, so this start may end.
    socket.waitForReadyRead(WaitMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::AnyRunning() const {
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(Name);
    const bool connected = socket.waitForConnected(WaitMs);
    socket.abort();
    return connected;
}

bool SingleInstance::Listen(std::function<void()> comeForward) {
    ComeForward = std::move(comeForward);
    Server = std::make_unique<QLocalServer>();
    Server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!Server->listen(Name)) {
        Server.reset();
        return false;
    }
    connect(Server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = Server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == Request && ComeForward)
                    ComeForward();
                socket->write("ok\n");
            });
        }
    });
    return true;
}
