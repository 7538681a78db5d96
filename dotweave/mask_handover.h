#pragma once
// "Dotweave MASK" hands MASK to a Dotweave the same user already runs, so the mask opens in that
// window instead of in a second one. The two talk over a local socket in a folder only the user
// may enter, and each side checks that the other runs as the same user. The protocol is one
// request and one answer: the client sends the mask's absolute path as one UTF-8 line of at most
// kMaxHandoverPath bytes; the server answers "OK\n" once it has taken the path. A request that is
// not such a line (too long, not UTF-8, not absolute, not ended in time) gets no answer and the
// connection is dropped; the client then opens a window of its own.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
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

// The client: true when a running Dotweave at `socketPath` took `maskPath` (absolute).
bool HandMaskOver(const QString& socketPath, const QString& maskPath,
                  int timeoutMs = kHandoverTimeout);

// "Dotweave MASK": hands the file MASK (relative to the working folder) over; false, and nothing
// sent, when it is no file: this start's own window reports that, so its exit status never says
// it went well.
bool HandStartupMaskOver(const QString& socketPath, const QString& argument);

// The server: calls Received with the path of each valid request, after it has answered it.
class TMaskListener : public QObject {
 public:
  explicit TMaskListener(QObject* parent = nullptr);
  ~TMaskListener() override;

  // Listens at `socketPath`. A socket file that no Dotweave answers at any more (left by one that
  // crashed) is replaced; one that answers is left alone. False when another Dotweave listens
  // there, or the file is not a socket of this user, or the folder refuses.
  bool Listen(const QString& socketPath);

  std::function<void(const QString& path)> Received;

 private:
  void Accept();
  void ReadRequest(QLocalSocket* client, QByteArray& buffer);

  QLocalServer* server_;
};
