#include "dotweave/mask_handover.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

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

}  // namespace

QString HandoverSocketPath() {
  const QString name = QStringLiteral("dotweave-%1").arg(getuid());
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QString inRuntime = runtime + QLatin1Char('/') + name + QStringLiteral(".socket");
  // A socket's path has room for so many bytes only; a longer one could never be listened at.
  // Another user's folder, or one others may write to, would let them take the name first.
  if (QDir::isAbsolutePath(runtime) && PrivateFolder(runtime) &&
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
  QString path = utf8.decode(line);
  if (utf8.hasError()) return {};
  if (path.startsWith(QLatin1String(kHandoverUrlScheme))) {
    const QUrl url(path, QUrl::StrictMode);
    path =
        url.isValid() && url.isLocalFile() && url.host().isEmpty() ? url.toLocalFile() : QString();
  }
  if (!QDir::isAbsolutePath(path) || path.contains(QChar(0))) return {};
  return path;
}

QByteArray HandoverRequest(const QString& maskPath) {
  // A line break cannot stand in a line: such a name goes as a file address.
  return maskPath.contains(QLatin1Char('\n')) || maskPath.contains(QLatin1Char('\r'))
             ? QUrl::fromLocalFile(maskPath).toEncoded()
             : maskPath.toUtf8();
}

bool HandMaskOver(const QString& socketPath, const QString& maskPath, int timeoutMs) {
  const QByteArray request = HandoverRequest(maskPath);
  if (socketPath.isEmpty() || ParseHandoverRequest(request) != maskPath) return false;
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

TReadAhead::TReadAhead(const QString& path)
    : thread_([this, name = QFile::encodeName(path)] {
        // Only a plain file: a FIFO's bytes would be gone before the window read them.
        const int fd = open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat info {};
        if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
          std::vector<char> buffer(1 << 20);
          while (!stop_ && read(fd, buffer.data(), buffer.size()) > 0) {
          }
        }
        if (fd >= 0) close(fd);
        done_ = true;
      }) {}

TReadAhead::~TReadAhead() {
  stop_ = true;
  thread_.join();
}

TMaskListener::TMaskListener(QObject* parent) : QObject(parent) {}

TMaskListener::~TMaskListener() { Close(); }

void TMaskListener::Close() {
  if (fd_ < 0) return;
  delete notifier_.data();
  // Only the file this listener made goes: after a crash and a reclaim it may be another's.
  struct stat info {};
  const QByteArray name = QFile::encodeName(path_);
  if (lstat(name.constData(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_)
    unlink(name.constData());
  close(fd_);
  fd_ = -1;
}

namespace {

// Whether a live listener answers at `path`: a socket nobody has open refuses at once; a busy
// one (its queue full) is alive too.
bool Answers(const QByteArray& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;  // cannot tell: leave the file alone
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.constData(), path.size());
  const bool refused = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
                       (errno == ECONNREFUSED || errno == ENOENT);
  close(fd);
  return !refused;
}

// A listening socket at `path`, or -1 with errno.
int BindAndListen(const QByteArray& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.constData(), path.size());
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, SOMAXCONN) != 0) {
    const int err = errno;
    close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

}  // namespace

bool TMaskListener::Listen(const QString& socketPath) {
  Close();
  const QByteArray path = QFile::encodeName(socketPath);
  if (path.isEmpty() || path.size() >= qsizetype(sizeof(sockaddr_un::sun_path))) return false;
  // Two starts after a crash both find the old file: the lock lets one of them at a time decide
  // that it is a leftover, remove it and listen, so neither removes the other's new socket.
  const int lock = open((path + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0 || flock(lock, LOCK_EX) != 0) {
    if (lock >= 0) close(lock);
    return false;
  }
  int fd = BindAndListen(path);
  // Only a socket of this user that nobody answers at is a leftover to replace.
  if (fd < 0 && errno == EADDRINUSE && SocketOfUser(socketPath) && !Answers(path)) {
    unlink(path.constData());
    fd = BindAndListen(path);
  }
  struct stat info {};
  if (fd >= 0 && lstat(path.constData(), &info) == 0) {
    device_ = info.st_dev;
    inode_ = info.st_ino;
  }
  close(lock);  // unlocks
  if (fd < 0) return false;
  fd_ = fd;
  path_ = socketPath;
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TMaskListener::Accept);
  return true;
}

bool TMaskListener::Listening() const { return fd_ >= 0; }

// How long the listener pauses when the system has no file left for a connection.
constexpr int kAcceptPause = 100;  // milliseconds

void TMaskListener::Accept() {
  for (;;) {
    const int fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Too many files open: the waiting connections stay queued, the socket stays, and
        // accepting goes on when some have closed.
        if (notifier_) notifier_->setEnabled(false);
        QTimer::singleShot(kAcceptPause, this, [this] {
          if (notifier_) notifier_->setEnabled(true);
        });
      }
      return;  // EAGAIN: none left
    }
    auto* client = new QLocalSocket(this);
    if (!client->setSocketDescriptor(fd)) {
      close(fd);
      delete client;
      continue;
    }
    Serve(client);
  }
}

void TMaskListener::Serve(QLocalSocket* client) {
  connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
  if (!SameUser(*client)) {
    Drop(client);
    return;
  }
  // A client that sends nothing, or never ends its line, is dropped in time.
  QTimer::singleShot(kHandoverTimeout, client, [client] { Drop(client); });
  auto buffer = std::make_shared<QByteArray>();
  connect(client, &QLocalSocket::readyRead, client,
          [this, client, buffer] { ReadRequest(client, *buffer); });
  if (client->bytesAvailable()) ReadRequest(client, *buffer);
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
  // Taken means queued by the window, which opens it later; the answer leaves at once, so a
  // mask that is slow to load never makes the client give up and open a window of its own.
  if (path.isEmpty() || end + 1 != buffer.size() || !Received || !Received(path)) {
    Drop(client);
    return;
  }
  client->write(kHandoverAck);
  client->flush();
  client->disconnectFromServer();  // after the answer is out
}
