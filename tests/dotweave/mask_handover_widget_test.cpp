// The hand-over of "Dotweave MASK" to a running Dotweave: the request line's rules, the socket's
// answers to good and bad clients, a socket file left behind, and the window that takes the mask.
#include <gtest/gtest.h>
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
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <future>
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
    listener_.Received = [this](const QString& path) { received_.push_back(path); };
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
  // A bound socket whose owner is gone: the file stays, nobody answers.
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socket_.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
  ASSERT_TRUE(fs::is_socket(socket_));
  ASSERT_TRUE(listener_.Listen(Socket()));
  EXPECT_TRUE(HandOver(mask_));
}

TEST_F(MaskHandoverTest, ALiveListenerKeepsItsSocket) {
  ASSERT_TRUE(listener_.Listen(Socket()));
  TMaskListener second;
  second.Received = [](const QString&) { ADD_FAILURE() << "the second listener took a mask"; };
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
    listener_.Received = [&form](const QString& path) { form.OpenHandedMask(path); };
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
