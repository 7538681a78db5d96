#include "dotweave/mask_handover.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QTimer>
#include <memory>

namespace {

// A peer that runs as another user is never talked to, whoever made the socket file.
bool SameUser(const QLocalSocket& socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  const int fd = static_cast<int>(socket.socketDescriptor());
  return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == getuid();
}

// A folder of the user's own that no one else may enter.
bool PrivateFolder(const QString& path) {
  struct stat info {};
  if (lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

bool SocketOfUser(const QString& path) {
  struct stat info {};
  return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
         info.st_uid == getuid();
}

void Drop(QLocalSocket* client) {
  client->abort();
  client->deleteLater();
}

bool SomeoneListens(const QString& socketPath) {
  QLocalSocket probe;
  probe.connectToServer(socketPath);
  return probe.waitForConnected(kHandoverTimeout);
}

}  // namespace

QString HandoverSocketPath() {
  const QString name = QStringLiteral("dotweave-%1").arg(getuid());
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QString inRuntime = runtime + QLatin1Char('/') + name + QStringLiteral(".socket");
  // A socket's path has room for so many bytes only; a longer one could never be listened at.
  if (QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir() &&
      QFile::encodeName(inRuntime).size() < qsizetype(sizeof(sockaddr_un::sun_path)))
    return inRuntime;
  const QString folder = QDir::tempPath() + QLatin1Char('/') + name;
  mkdir(QFile::encodeName(folder).constData(), 0700);  // an existing one is checked below
  if (!PrivateFolder(folder)) return {};
  return folder + QStringLiteral("/dotweave.socket");
}

QString ParseHandoverRequest(const QByteArray& line) {
  if (line.isEmpty() || line.size() > kMaxHandoverPath || line.contains('\0')) return {};
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString path = utf8.decode(line);
  if (utf8.hasError() || !QDir::isAbsolutePath(path)) return {};
  return path;
}

bool HandMaskOver(const QString& socketPath, const QString& maskPath, int timeoutMs) {
  const QByteArray request = maskPath.toUtf8();
  if (socketPath.isEmpty() || ParseHandoverRequest(request).isEmpty()) return false;
  const QDeadlineTimer deadline(timeoutMs);
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(timeoutMs) || !SameUser(socket)) return false;
  socket.write(request + '\n');
  QByteArray answer;
  while (!answer.endsWith('\n') && answer.size() < 8) {
    if (!socket.bytesAvailable() && !socket.waitForReadyRead(int(deadline.remainingTime())))
      return false;
    answer += socket.read(8 - answer.size());
  }
  return answer == kHandoverAck;
}

bool HandStartupMaskOver(const QString& socketPath, const QString& argument) {
  const QFileInfo file(argument);
  return file.isFile() && HandMaskOver(socketPath, file.absoluteFilePath());
}

TMaskListener::TMaskListener(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  connect(server_, &QLocalServer::newConnection, this, &TMaskListener::Accept);
}

TMaskListener::~TMaskListener() = default;  // the server removes its socket file

bool TMaskListener::Listen(const QString& socketPath) {
  if (socketPath.isEmpty()) return false;
  if (server_->listen(socketPath)) return true;
  if (server_->serverError() != QAbstractSocket::AddressInUseError) return false;
  // Only a socket of this user that nobody answers at is a leftover to replace.
  if (!SocketOfUser(socketPath) || SomeoneListens(socketPath)) return false;
  QLocalServer::removeServer(socketPath);
  return server_->listen(socketPath);
}

void TMaskListener::Accept() {
  while (QLocalSocket* client = server_->nextPendingConnection()) {
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    if (!SameUser(*client)) {
      Drop(client);
      continue;
    }
    // A client that sends nothing, or never ends its line, is dropped in time.
    QTimer::singleShot(kHandoverTimeout, client, [client] { Drop(client); });
    auto buffer = std::make_shared<QByteArray>();
    connect(client, &QLocalSocket::readyRead, client,
            [this, client, buffer] { ReadRequest(client, *buffer); });
    if (client->bytesAvailable()) ReadRequest(client, *buffer);
  }
}

void TMaskListener::ReadRequest(QLocalSocket* client, QByteArray& buffer) {
  // Never more than one line's worth is held, whatever the client sends.
  buffer += client->read(kMaxHandoverPath + 1 - buffer.size());
  const qsizetype end = buffer.indexOf('\n');
  if (end < 0) {
    if (buffer.size() > kMaxHandoverPath) Drop(client);
    return;
  }
  const QString path = ParseHandoverRequest(buffer.left(end));
  if (path.isEmpty() || end + 1 != buffer.size()) {
    Drop(client);
    return;
  }
  client->write(kHandoverAck);
  client->disconnectFromServer();  // after the answer is out
  // The window may render at once; that runs outside this socket's signal.
  QMetaObject::invokeMethod(
      this,
      [this, path] {
        if (Received) Received(path);
      },
      Qt::QueuedConnection);
}
