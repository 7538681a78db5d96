#pragma once
// "Dotweave MASK" hands MASK to a Dotweave the same user already runs, so the mask opens in that
// window instead of in a second one. The two talk over a local socket in a folder only the user
// may enter, and each side checks that the other runs as the same user. The protocol is one
// request and one answer: the client sends the mask's absolute path as one UTF-8 line of at most
// kMaxHandoverPath bytes (a name with a line break in it as a "file:" address); the server
// answers "OK\n" at once when it has taken the path, before the mask is loaded. A request that is
// not such a line (too long, not UTF-8, not absolute, not ended in time) gets no answer and the
// connection is dropped; the client then opens a window of its own.
#include <sys/types.h>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

class QLocalSocket;

inline constexpr int kMaxHandoverPath = 4096;
inline constexpr char kHandoverAck[] = "OK\n";
// How long either side waits for the other (milliseconds).
inline constexpr int kHandoverTimeout = 2000;

// The user's socket: "dotweave-<uid>.socket" in $XDG_RUNTIME_DIR when that is an absolute
// folder whose path leaves room for the name, else in a folder "dotweave-<uid>" of the temp
// folder that only the user may enter
// (made on demand). Empty when neither is usable (a folder of that name that is not the user's
// own, or open to others).
QString HandoverSocketPath();

// The path of one request line (without its newline); empty for anything that is no valid
// request.
QString ParseHandoverRequest(const QByteArray& line);
// The request line (without its newline) that hands `maskPath` over.
QByteArray HandoverRequest(const QString& maskPath);
inline constexpr char kHandoverUrlScheme[] = "file:";

// The client: true when a running Dotweave at `socketPath` took `maskPath` (absolute).
bool HandMaskOver(const QString& socketPath, const QString& maskPath,
                  int timeoutMs = kHandoverTimeout);

// "Dotweave MASK": hands the file MASK (relative to the working folder) over; false, and nothing
// sent, when it is no file: this start's own window reports that, so its exit status never says
// it went well.
bool HandStartupMaskOver(const QString& socketPath, const QString& argument);

// Reads a file once, on a thread of its own, so that its bytes are in memory (the system's file
// cache) when the window reads it: a mask of gigabytes then loads without a wait on the disk.
// Destroyed before it is done, it stops soon.
class TReadAhead {
 public:
  explicit TReadAhead(const QString& path);
  ~TReadAhead();
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;
  bool Done() const { return done_; }

 private:
  std::atomic<bool> stop_{false}, done_{false};
  std::thread thread_;
};

// The server: asks Received to take the path of each valid request and answers "OK" at once when
// it did; a path it does not take gets no answer.
class TMaskListener : public QObject {
 public:
  explicit TMaskListener(QObject* parent = nullptr);
  ~TMaskListener() override;  // removes the socket file it made

  // Listens at `socketPath`. A socket file that no Dotweave answers at any more (left by one that
  // crashed) is replaced, under a lock ("<socketPath>.lock") so that two starts never remove each
  // other's; one that answers is left alone. False when another Dotweave listens there, or the
  // file is not a socket of this user, or the folder refuses. A connection the system has no file
  // for waits until one is free: the listener never stops listening by itself.
  bool Listen(const QString& socketPath);
  bool Listening() const;

  // Called on the listener's thread while the client waits: true when the path was taken.
  std::function<bool(const QString& path)> Received;

 private:
  void Close();
  void Accept();
  void Serve(QLocalSocket* client);
  void ReadRequest(QLocalSocket* client, QByteArray& buffer);

  int fd_ = -1;
  QPointer<QSocketNotifier> notifier_;  // null once gone, whoever ended it
  QString path_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};
