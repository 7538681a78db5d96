// The hand-over of "Dotweave MASK" to a running Dotweave: the request line's rules, the socket's
// answers to good and bad clients, a socket file left behind, and the window that takes the mask.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "../shared/ui/qt_test_app.h"
#include "../support/env_var.h"
#include "../support/temp_dir.h"
#include "dotweave/main_form.h"
#include "dotweave/mask_handover.h"
#include "platform/bmp.h"

namespace {

namespace fs = std::filesystem;

// Runs `work` on a thread of its own (the client blocks) while this thread serves the socket.
template <class TWork>
auto Pumping(TWork work) {
  auto result = std::async(std::launch::async, std::move(work));
  const QDeadlineTimer deadline(20000);
  while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
         !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(result.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
  return result.get();
}

int Connect(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A bound socket whose owner is gone, as a crash leaves it: the file stays, nobody answers.
void LeaveStaleSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  close(fd);
}

// What the server answers to `bytes` before it ends the connection.
std::string RawExchange(const std::string& path, const std::string& bytes) {
  const int fd = Connect(path);
  if (fd < 0) return "(no connection)";
  timeval bound{10, 0};  // a server that never ends the connection fails the test, not hangs it
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
  std::string answer;
  if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) >= 0) {
    char buffer[64];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, n);
  }
  close(fd);
  return answer;
}

class MaskHandoverTest : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    TestApp();
    socket_ = Path("dotweave.socket");
    mask_ = Path("sphere_ring.bmp");
    fs::copy_file(std::string(DW_SOURCE_DIR) + "/assets/samples/sphere_ring.bmp", mask_);
    listener_.Received = [this](const QString& path) {
      received_.push_back(path);
      return true;
    };
  }
  QString Socket() const { return QString::fromStdString(socket_); }
  bool HandOver(const std::string& mask) {
    return Pumping([this, mask] { return HandMaskOver(Socket(), QString::fromStdString(mask)); });
  }

  std::string socket_;
  std::string mask_;
  TMaskListener listener_;
  std::vector<QString> received_;
};

TEST(HandoverRequest, OnlyAnAbsoluteUtf8PathOfBoundedLengthIsARequest) {
  const QByteArray longest = '/' + QByteArray(kMaxHandoverPath - 1, 'a');
  const struct {
    const char* what;
    QByteArray line;
    QString path;  // empty: refused
  } cases[] = {
      {"absolute", "/home/u/Masks/a.bmp", "/home/u/Masks/a.bmp"},
      {"blanks and umlauts", "/home/u/Mäsks/a b.png", QStringLiteral("/home/u/Mäsks/a b.png")},
      {"the longest", longest, QString::fromLatin1(longest)},
      {"one byte too long", longest + 'a', ""},
      {"relative", "Masks/a.bmp", ""},
      {"empty", "", ""},
      {"not UTF-8", "/home/u/\xff\xfe.bmp", ""},
      {"a cut UTF-8 sequence", "/home/u/\xc3", ""},
      {"a zero byte", QByteArray("/home/u/a\0.bmp", 14), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHandoverRequest(c.line), c.path) << c.what;
}

TEST(HandoverRequest, TheSocketOfTheUserIsInTheRuntimeFolderAndNamesTheUser) {
  const QString path = HandoverSocketPath();
  ASSERT_FALSE(path.isEmpty());
  EXPECT_TRUE(path.contains(QStringLiteral("dotweave-%1").arg(getuid()))) << path.toStdString();
  struct stat info {};
  ASSERT_EQ(stat(QFileInfo(path).absolutePath().toLocal8Bit().constData(), &info), 0);
  EXPECT_EQ(info.st_uid, getuid());
}

TEST_F(MaskHandoverTest, ARuntimeFolderTooDeepForASocketIsPassedOver) {
  const std::string deep = Path(std::string(100, 'd'));
  fs::create_directories(deep);
  const testsupport::TEnvVar runtime("XDG_RUNTIME_DIR", deep);
  const QString path = HandoverSocketPath();
  EXPECT_FALSE(path.startsWith(QString::fromStdString(deep))) << path.toStdString();
  EXPECT_LT(path.toUtf8().size(), 108);
}

TEST_F(MaskHandoverTest, AListenerTakesAPathAndAnswers) {
  ASSERT_TRUE(listener_.Listen(Socket()));
  EXPECT_TRUE(HandOver(mask_));
  QTRY_COMPARE_WITH_TIMEOUT(received_.size(), std::size_t(1), 20000);
  EXPECT_EQ(received_[0].toStdString(), mask_);
}

TEST_F(MaskHandoverTest, TheCommandLinesMaskIsHandedOverOnlyWhenItIsAFile) {
  ASSERT_TRUE(listener_.Listen(Socket()));
  const QString home = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(dir_.string()));
  const struct {
    QString argument;
    bool handed;
  } cases[] = {{"sphere_ring.bmp", true}, {"none.bmp", false}, {".", false}};
  for (const auto& c : cases)
    EXPECT_EQ(Pumping([&] { return HandStartupMaskOver(Socket(), c.argument); }), c.handed)
        << c.argument.toStdString();
  QDir::setCurrent(home);
  QTRY_COMPARE_WITH_TIMEOUT(received_.size(), std::size_t(1), 20000);
  EXPECT_EQ(received_[0].toStdString(), mask_) << "made absolute";
}

TEST_F(MaskHandoverTest, NobodyListeningMeansNoHandOver) {
  EXPECT_FALSE(HandMaskOver(Socket(), QString::fromStdString(mask_)));
  EXPECT_FALSE(HandMaskOver(QString(), QString::fromStdString(mask_)));
}

TEST_F(MaskHandoverTest, GarbageGetsNoAnswerAndTheListenerGoesOn) {
  ASSERT_TRUE(listener_.Listen(Socket()));
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"oversized without an end", std::string(kMaxHandoverPath * 3, 'a')},
      {"oversized line", '/' + std::string(kMaxHandoverPath, 'a') + '\n'},
      {"relative", "Masks/a.bmp\n"},
      {"not UTF-8", "/tmp/\xff.bmp\n"},
      {"two lines", "/tmp/a.bmp\n/tmp/b.bmp\n"},
      {"empty line", "\n"},
      {"a zero byte", std::string("/tmp/a\0b\n", 9)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Pumping([this, &c] { return RawExchange(socket_, c.bytes); }), "") << c.what;
  EXPECT_EQ(Pumping([this] { return RawExchange(socket_, mask_ + '\n'); }), kHandoverAck);
  QTRY_COMPARE_WITH_TIMEOUT(received_.size(), std::size_t(1), 20000);
  EXPECT_EQ(received_[0].toStdString(), mask_);
}

TEST_F(MaskHandoverTest, ASocketLeftByACrashIsReclaimed) {
  LeaveStaleSocket(socket_);
  ASSERT_TRUE(fs::is_socket(socket_));
  ASSERT_TRUE(listener_.Listen(Socket()));
  EXPECT_TRUE(HandOver(mask_));
}

TEST_F(MaskHandoverTest, ALiveListenerKeepsItsSocket) {
  ASSERT_TRUE(listener_.Listen(Socket()));
  TMaskListener second;
  second.Received = [](const QString&) {
    ADD_FAILURE() << "the second listener took a mask";
    return false;
  };
  EXPECT_FALSE(second.Listen(Socket()));
  EXPECT_TRUE(HandOver(mask_));
  QTRY_COMPARE_WITH_TIMEOUT(received_.size(), std::size_t(1), 20000);
}

TEST_F(MaskHandoverTest, AFileThatIsNoSocketIsLeftAlone) {
  std::ofstream(socket_) << "user data";
  EXPECT_FALSE(listener_.Listen(Socket()));
  std::ifstream in(socket_);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "user data");
}

// A runtime folder is used only when it is the user's own and closed to others; else another user
// could take the socket's name first.
TEST_F(MaskHandoverTest, OnlyAPrivateRuntimeFolderOfTheUserIsUsed) {
  const struct {
    const char* what;
    mode_t mode;
    uid_t owner;  // 0: the test's user
    bool used;
  } cases[] = {
      {"private", 0700, 0, true},
      {"open to all", 0777, 0, false},
      {"open to all, sticky", 01777, 0, false},
      {"readable by others", 0755, 0, false},
      {"another user's", 0700, 4242, false},
  };
  for (const auto& c : cases) {
    const std::string runtime = Path(std::string("run_") + std::to_string(&c - cases));
    fs::create_directories(runtime);
    ASSERT_EQ(chmod(runtime.c_str(), c.mode), 0);
    if (c.owner != 0 && (getuid() != 0 || chown(runtime.c_str(), c.owner, c.owner) != 0)) {
      std::cout << "skipped \"" << c.what << "\": cannot give a folder away\n";
      continue;
    }
    const testsupport::TEnvVar variable("XDG_RUNTIME_DIR", runtime);
    const QString path = HandoverSocketPath();
    EXPECT_EQ(path.startsWith(QString::fromStdString(runtime + "/")), c.used)
        << c.what << ": " << path.toStdString();
    EXPECT_FALSE(path.isEmpty()) << c.what << ": the private fallback";
  }
}

// The answer leaves at once, before the window's thread turns to a load that takes longer than
// the client waits: the client never gives up and opens a second window.
TEST_F(MaskHandoverTest, TheAnswerLeavesBeforeASlowLoad) {
  listener_.Received = [this](const QString& path) {
    received_.push_back(path);
    QTimer::singleShot(0, [] { QThread::msleep(3000); });  // the load, on the window's thread
    return true;
  };
  ASSERT_TRUE(listener_.Listen(Socket()));
  EXPECT_TRUE(HandOver(mask_));
  EXPECT_EQ(received_.size(), std::size_t(1));
}

// Names that are no UTF-8 line: one with a line break goes over; the request form of a name
// always gives the name back.
TEST_F(MaskHandoverTest, NamesWithLineBreaksAreHandedOver) {
  ASSERT_TRUE(listener_.Listen(Socket()));
  const std::vector<std::string> names = {"two\nlines.bmp", "cr\r.bmp", "file:x.bmp", "50%.bmp",
                                          "#hash?.bmp"};
  for (const std::string& name : names) {
    const QString path = QString::fromStdString(Path(name));
    EXPECT_EQ(ParseHandoverRequest(HandoverRequest(path)), path) << name;
    fs::copy_file(mask_, Path(name));
    received_.clear();
    EXPECT_TRUE(HandOver(Path(name))) << name;
    ASSERT_EQ(received_.size(), std::size_t(1)) << name;
    EXPECT_EQ(received_[0], path) << name;
  }
  EXPECT_EQ(ParseHandoverRequest("file:relative.bmp"), QString());
  EXPECT_EQ(ParseHandoverRequest("file://otherhost/a.bmp"), QString());
}

// With no file left for a connection, accept() fails: the listener waits and goes on, its socket
// file stays, and the next client is served.
TEST_F(MaskHandoverTest, RunningOutOfFilesDoesNotEndTheListener) {
  ASSERT_TRUE(listener_.Listen(Socket()));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  std::vector<int> clients;
  {
    // Few files, so that the clients take the last ones and the listener has none.
    const int probe = dup(0);
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(probe + 40);
    close(probe);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    for (int fd; (fd = Connect(socket_)) >= 0;) clients.push_back(fd);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int fd : clients) close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  }
  ASSERT_FALSE(clients.empty());
  EXPECT_TRUE(fs::is_socket(socket_));
  EXPECT_TRUE(listener_.Listening());
  EXPECT_TRUE(HandOver(mask_));
}

// Reclaiming a socket left by a crash happens under the lock: a start that waits for it leaves
// the file alone until it has the lock, so two starts never remove each other's socket.
TEST_F(MaskHandoverTest, ReclaimWaitsForTheLock) {
  LeaveStaleSocket(socket_);
  const auto inode = [this] {
    struct stat info {};
    return lstat(socket_.c_str(), &info) == 0 ? info.st_ino : 0;
  };
  const ino_t staleInode = inode();
  const int lock = open((socket_ + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);  // another start is reclaiming
  std::atomic<int> listened{-1};
  std::atomic<bool> finish{false};
  std::unique_ptr<QThread> other(QThread::create([&] {
    TMaskListener listener;
    listener.Received = [](const QString&) { return true; };
    listened = listener.Listen(Socket());
    while (!finish) QThread::msleep(5);
  }));
  other->start();
  QThread::msleep(300);
  EXPECT_EQ(listened.load(), -1) << "waits for the lock";
  EXPECT_EQ(inode(), staleInode) << "the file is left alone meanwhile";
  close(lock);
  const QDeadlineTimer bound(20000);
  while (listened == -1 && !bound.hasExpired()) QThread::msleep(5);
  EXPECT_EQ(listened.load(), 1);
  finish = true;
  other->wait();
  EXPECT_FALSE(fs::exists(socket_)) << "the listener removed its own socket when it ended";
}

TEST_F(MaskHandoverTest, AListenerRemovesOnlyItsOwnSocket) {
  {
    TMaskListener first;
    first.Received = [](const QString&) { return true; };
    ASSERT_TRUE(first.Listen(Socket()));
    // The file is replaced behind its back (as a reclaim after a crash would).
    fs::remove(socket_);
    ASSERT_TRUE(listener_.Listen(Socket()));
  }
  EXPECT_TRUE(fs::is_socket(socket_)) << "the first one left the second one's socket";
  EXPECT_TRUE(HandOver(mask_));
}

// ---- The window ----

class HandedMaskWindowTest : public MaskHandoverTest {
 protected:
  void TearDown() override {
    form_.reset();
    MaskHandoverTest::TearDown();
  }
  TMainForm& OpenShown() {
    form_ = std::make_unique<TMainForm>(QString::fromStdString(dir_.string()));
    TMainForm& form = *form_;
    form.WizardOnFirstActivation = false;
    form.Engine().Params.Randm = true;
    form.setGeometry(60, 50, 700, 560);
    form.show();
    listener_.Received = [&form](const QString& path) { return form.OpenHandedMask(path); };
    form.HandedMaskOpened = [this](const QString& path) { received_.push_back(path); };
    EXPECT_TRUE(listener_.Listen(Socket()));
    return form;
  }
  QString Status0() const {
    return form_->findChild<QLabel*>(QStringLiteral("StatusPanel0"))->text();
  }
  std::unique_ptr<TMainForm> form_;
};

TEST_F(HandedMaskWindowTest, ARunningWindowOpensAndRendersAHandedMask) {
  TMainForm& form = OpenShown();
  form.showMinimized();
  QTRY_VERIFY_WITH_TIMEOUT(form.isMinimized(), 20000);
  ASSERT_TRUE(HandOver(mask_));
  QTRY_COMPARE_WITH_TIMEOUT(received_.size(), std::size_t(1), 20000);
  EXPECT_EQ(form.Engine().Params.MaskFileName, mask_);
  EXPECT_EQ(form.RecentMasks().Items(), std::vector<std::string>{mask_});
  EXPECT_FALSE(form.Engine().OutputImage.Empty());
  EXPECT_FALSE(form.isMinimized()) << "brought to the front";
}

// A first start has no texture: the mask of the command line still shows its stereogram, in
// random dots; a texture the user chose is kept.
TEST_F(HandedMaskWindowTest, AMaskOnAFirstStartRendersInRandomDots) {
  const std::string texture = Path("texture.bmp");
  TDIB picture;
  picture.SetSize(32, 32, 24);
  WriteBmp(picture, texture);
  for (const std::string& chosen : {std::string(), Path("gone.bmp"), texture}) {
    TMainForm form(QString::fromStdString(dir_.string()));
    form.WizardOnFirstActivation = false;
    form.Engine().Params.Randm = false;
    form.Engine().Params.FonFileName = chosen;
    form.show();
    form.OpenStartupMask(QString::fromStdString(mask_));
    EXPECT_FALSE(form.Engine().OutputImage.Empty()) << chosen;
    EXPECT_EQ(form.Engine().Params.Randm, chosen != texture) << chosen;
  }
}

TEST_F(HandedMaskWindowTest, AMaskHandedWhileADialogIsOpenWaitsForIt) {
  TMainForm& form = OpenShown();
  ActOnModal(QStringLiteral("BusyDialog"), [&](QWidget* dialog) {
    EXPECT_TRUE(HandOver(mask_)) << "taken at once, while the dialog is up";
    QTRY_VERIFY_WITH_TIMEOUT(Status0().contains(QStringLiteral("waits")), 20000);
    EXPECT_TRUE(received_.empty());
    EXPECT_EQ(form.Engine().Params.MaskFileName, "");
    static_cast<QDialog*>(dialog)->reject();
  });
  QDialog busy(&form);
  busy.setObjectName(QStringLiteral("BusyDialog"));
  busy.exec();
  QTRY_COMPARE_WITH_TIMEOUT(received_.size(), std::size_t(1), 20000);
  EXPECT_EQ(form.Engine().Params.MaskFileName, mask_);
  EXPECT_EQ(Status0(), "");
}

// Masks handed while the window is busy all open, in the order they came, a repeated one once;
// when a few wait already, the next one is not taken (its client opens a window of its own).
TEST_F(HandedMaskWindowTest, MasksHandedWhileBusyOpenInOrder) {
  TMainForm& form = OpenShown();
  std::vector<std::string> masks;
  for (int i = 0; i < TMainForm::kMaxWaitingMasks; ++i) {
    masks.push_back(Path("m" + std::to_string(i) + ".bmp"));
    fs::copy_file(mask_, masks.back());
  }
  const std::string extra = Path("extra.bmp");
  fs::copy_file(mask_, extra);
  std::vector<std::string> opened;
  form.HandedMaskOpened = [&](const QString&) {
    opened.push_back(form.Engine().Params.MaskFileName);  // what the window shows
  };
  ActOnModal(QStringLiteral("BusyDialog"), [&](QWidget* dialog) {
    for (const std::string& mask : masks) EXPECT_TRUE(HandOver(mask)) << mask;
    EXPECT_TRUE(HandOver(masks[1])) << "a repeat is taken, once";
    EXPECT_FALSE(HandOver(extra)) << "too many wait";
    static_cast<QDialog*>(dialog)->reject();
  });
  QDialog busy(&form);
  busy.setObjectName(QStringLiteral("BusyDialog"));
  busy.exec();
  QTRY_COMPARE_WITH_TIMEOUT(opened.size(), masks.size(), 20000);
  EXPECT_EQ(opened, masks);
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(opened.size(), masks.size()) << "the repeat opened once";
}

TEST_F(HandedMaskWindowTest, AMaskHandedDuringARenderOpensAfterIt) {
  TMainForm& form = OpenShown();
  const std::string first = Path("first.bmp");
  fs::copy_file(mask_, first);
  TStereoParams& p = form.Engine().Params;
  p.CustomRez = true;
  p.PWidth = p.PHeight = 2000;  // long enough to pump messages
  p.MaskFileName = first;
  // Comes at the pipeline's first message pump, while it reads the files (before the render
  // proper sets RenderInProgress).
  bool handed = false;
  QTimer::singleShot(0, &form, [&] {
    handed = true;
    form.OpenHandedMask(QString::fromStdString(mask_));
  });
  form.SpRunClick();
  ASSERT_TRUE(handed) << "during the render";
  EXPECT_TRUE(received_.empty()) << "not during the render";
  QTRY_COMPARE_WITH_TIMEOUT(received_.size(), std::size_t(1), 20000);
  EXPECT_EQ(p.MaskFileName, mask_);
}

}  // namespace
