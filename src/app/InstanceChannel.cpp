#include "app/InstanceChannel.h"

#include "components/launch/Handoff.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTimer>

#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kConnectMs = 1000;
// The running Penwick answers from its event loop, which a long start-up or a busy moment holds up.
constexpr int kAnswerMs = 20000;
// A sender that does not finish its message in this time is cut off.
constexpr int kReadMs = 5000;

// Whether path is a folder (not a link to one) of this user's that no other user may enter: another user
// who may write where the socket goes may serve it and read every file and server handed over.
bool IsPrivateFolder(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// A folder only this user may enter, for sockets when the session names no runtime folder of its own.
QString PrivateFolder(const QString& path) {
    ::mkdir(QFile::encodeName(path).constData(), 0700);  // or there already: then it must be ours alone
    return IsPrivateFolder(path) ? path : QString();
}

// Whether the process at the other end of a local socket runs as this user. The folder keeps other users
// out; this holds where it cannot (a file system that ignores modes, a socket another user put there).
bool PeerIsThisUser(qintptr descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return descriptor >= 0 &&
           ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::getuid();
}

// ":81.0" and ":81" are one desktop; "localhost:10.0" is another one than ":10".
QString DisplayName() {
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) display = qEnvironmentVariable("WAYLAND_DISPLAY");
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    const qsizetype dot = display.lastIndexOf(QLatin1Char('.'));
    if (colon >= 0 && dot > colon) display.truncate(dot);
    QString name;
    for (QChar c : display)
        name += c.isLetterOrNumber() && c.unicode() < 128 ? c : QLatin1Char('_');
    return name.isEmpty() ? QStringLiteral("none") : name;
}

QByteArray ReadLine(QLocalSocket& socket, int timeoutMs) {
    QByteArray line;
    while (!line.contains('\n') && line.size() < 4096) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs)) break;
        line += socket.readAll();
    }
    return line.left(line.indexOf('\n'));
}
}  // namespace

QString InstanceChannel::SocketPath() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !IsPrivateFolder(folder))
        folder = PrivateFolder(QDir::tempPath() + QStringLiteral("/penwick-%1").arg(::getuid()));
    if (folder.isEmpty()) return {};
    return folder + QStringLiteral("/penwick-%1.socket").arg(DisplayName());
}

InstanceChannel::Handed InstanceChannel::HandOver(const std::vector<LaunchTarget>& targets,
                                                  std::string& why) {
    const QString path = SocketPath();
    if (path.isEmpty()) return Handed::NoneRunning;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kConnectMs)) return Handed::NoneRunning;
    // Another user's program listening there gets nothing: this start opens the files itself.
    if (!PeerIsThisUser(socket.socketDescriptor())) return Handed::NoneRunning;
    const std::string message = Handoff::Encode(targets);
    socket.write(message.data(), static_cast<qint64>(message.size()));
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(kAnswerMs)) break;
    const QByteArray answer = ReadLine(socket, kAnswerMs);
    if (answer == "OK") return Handed::Done;
    why = answer.startsWith("NO ") ? answer.mid(3).toStdString()
                                   : "the running Penwick did not answer; --new-window starts another one.";
    return Handed::Refused;
}

bool InstanceChannel::Serve(Opener open) {
    const QString path = SocketPath();
    if (path.isEmpty()) return false;
    mOpen = std::move(open);
    // Asked first: a server private to its user is made aside and renamed into place, over any socket.
    QLocalSocket probe;
    probe.connectToServer(path);
    // Another Penwick of this user serves this desktop.
    if (probe.waitForConnected(kConnectMs) && PeerIsThisUser(probe.socketDescriptor())) return false;
    probe.abort();
    // Nobody of this user answers: a socket there is one that a Penwick which crashed left behind, or
    // another user's.
    QLocalServer::removeServer(path);
    mServer.setSocketOptions(QLocalServer::UserAccessOption);
    if (!mServer.listen(path)) return false;
    connect(&mServer, &QLocalServer::newConnection, this, &InstanceChannel::Accept);
    return true;
}

void InstanceChannel::Accept() {
    while (QLocalSocket* socket = mServer.nextPendingConnection()) {
        if (!PeerIsThisUser(socket->socketDescriptor())) {  // another user's files are not ours to open
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kReadMs, socket, [socket] { socket->abort(); });
        auto received = std::make_shared<std::string>();
        const auto answer = [socket](const std::string& text) {
            const std::string line = text + "\n";
            socket->write(line.data(), static_cast<qint64>(line.size()));
            socket->disconnectFromServer();  // once the answer is written
        };
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, received, answer] {
            const QByteArray bytes = socket->readAll();
            received->append(bytes.constData(), static_cast<size_t>(bytes.size()));
            std::string why;
            const size_t size = Handoff::MessageSize(*received, why);
            if (size == 0 && why.empty()) return;  // the header is still coming
            if (size > received->size()) return;
            std::vector<LaunchTarget> targets;
            socket->disconnect(this);  // one message a connection
            if (!why.empty() || !Handoff::Decode(*received, targets, why)) {
                answer("NO " + why);
                return;
            }
            answer("OK");
            QTimer::singleShot(0, this, [this, targets] { mOpen(targets); });
        });
    }
}
