// Real Dotweave processes: the second, started with a mask, hands it to the first and ends at
// once; the first opens it. Starts that race for the socket, and options on the console. Each runs
// offscreen with its own settings, home and runtime folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A bound for every wait, so a broken hand-over fails the test instead of hanging it.
constexpr auto kBound = std::chrono::seconds(60);

class HandoverProcessTest : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    // A copy of the program keeps its settings file in the test's folder.
    fs::create_directories(Path("bin"));
    fs::copy_file(DOTWEAVE, Path("bin/Dotweave"));
    std::ofstream(Path("bin/Dotweave.cfg")) << "[Options]\nShowWizard=0\n";
    fs::create_directories(Path("run"));
    fs::permissions(Path("run"), fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(Path("home"));
    mask_ = Path("sphere_ring.bmp");
    fs::copy_file(std::string(DW_SOURCE_DIR) + "/assets/samples/sphere_ring.bmp", mask_);
  }
  void TearDown() override {
    for (pid_t pid : running_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    TTempDirTest::TearDown();
  }

  std::string SocketPath() const {
    return Path("run") + "/dotweave-" + std::to_string(getuid()) + ".socket";
  }
  bool WaitForSocket() const {
    for (const auto end = Clock::now() + kBound; Clock::now() < end; usleep(10000))
      if (fs::is_socket(SocketPath())) return true;
    return false;
  }
  // How many sockets listen under `path` (also ones whose file was removed), from /proc.
  static int ListeningAt(const std::string& path) {
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line);  // the heading
    int count = 0;
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string num, refs, protocol, flags, type, state, inode, name;
      fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> name;
      if (name == path && (std::stoul(flags, nullptr, 16) & 0x10000) != 0) ++count;  // accepting
    }
    return count;
  }
  // Waits until the watched file was opened `count` times; how often it was. (Its closes are
  // watched too, so that two opens in a row are never merged into one event.)
  static int WaitForReads(int watch, int count) {
    int seen = 0;
    for (const auto end = Clock::now() + kBound; Clock::now() < end && seen < count;) {
      pollfd ready{watch, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      alignas(inotify_event) char buffer[4096];
      const ssize_t n = read(watch, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        seen += (event->mask & IN_OPEN) != 0;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return seen;
  }

  // Starts Dotweave with `arguments`; its stderr (stdout) comes out of `*stderrFd` (`*stdoutFd`)
  // when asked for.
  pid_t Start(const std::vector<std::string>& arguments, int* stderrFd = nullptr,
              int* stdoutFd = nullptr) {
    int pipeFds[2] = {-1, -1}, outFds[2] = {-1, -1};
    if (stderrFd && pipe(pipeFds) != 0) return -1;
    if (stdoutFd && pipe(outFds) != 0) return -1;
    const std::string home = Path("home");
    std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen",
                                            "HOME=" + home,
                                            "XDG_RUNTIME_DIR=" + Path("run"),
                                            "XDG_CONFIG_HOME=" + home + "/.config",
                                            "XDG_DATA_HOME=" + home + "/.local/share",
                                            "PATH=/usr/bin:/bin"};
    // The sanitizer build's settings (the leaks of system libraries it lets pass) go along.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
      if (const char* value = std::getenv(name)) environment.push_back(name + std::string("=") + value);
    std::vector<std::string> argv = {Path("bin/Dotweave")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const pid_t pid = fork();
    if (pid == 0) {
      if (stderrFd) dup2(pipeFds[1], 2);
      if (stdoutFd) dup2(outFds[1], 1);
      std::vector<char*> args, env;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      for (auto e : environment) env.push_back(strdup(e.c_str()));
      env.push_back(nullptr);
      execve(args[0], args.data(), env.data());
      _exit(127);
    }
    if (stderrFd) {
      close(pipeFds[1]);
      *stderrFd = pipeFds[0];
    }
    if (stdoutFd) {
      close(outFds[1]);
      *stdoutFd = outFds[0];
    }
    if (pid > 0) running_.push_back(pid);
    return pid;
  }

  // Waits for `pid` to end; its exit status, or -1 when it still runs at the bound.
  int WaitForExit(pid_t pid) {
    for (const auto end = Clock::now() + kBound; Clock::now() < end; usleep(10000)) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        std::erase(running_, pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    }
    return -1;
  }

  std::string mask_;
  std::vector<pid_t> running_;
};

TEST_F(HandoverProcessTest, ASecondDotweaveHandsItsMaskToTheFirstAndEnds) {
  const pid_t first = Start({});
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitForSocket()) << "the first Dotweave listens";
  // The first one reads the mask: that is what can be seen of its window from outside.
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(inotify_add_watch(watch, mask_.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);

  const pid_t second = Start({mask_});
  const int status = WaitForExit(second);
  EXPECT_EQ(status, 0) << "-1: the second Dotweave opened a window of its own";
  EXPECT_GE(WaitForReads(watch, 2), 2)
      << "the first Dotweave read the mask (ahead, then to open it)";
  close(watch);
  int firstStatus = 0;
  EXPECT_EQ(waitpid(first, &firstStatus, WNOHANG), 0) << "the first one runs on";
}

// Two starts at once after a crash: one listens, the other opens its window without taking the
// socket from it, and the next start hands its mask over.
TEST_F(HandoverProcessTest, TwoRacingStartsLeaveOneWorkingSocket) {
  const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  SocketPath().copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(stale);
  const pid_t a = Start({}), b = Start({});
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  for (const auto end = Clock::now() + kBound;
       ListeningAt(SocketPath()) == 0 && Clock::now() < end;)
    usleep(10000);
  sleep(2);  // time for the other start to try too (a slow one only makes the test weaker)
  const pid_t third = Start({mask_});
  EXPECT_EQ(WaitForExit(third), 0) << "a later start hands over";
  EXPECT_TRUE(fs::is_socket(SocketPath()));
  EXPECT_EQ(ListeningAt(SocketPath()), 1) << "never two listeners, one of them unreachable";
}

TEST_F(HandoverProcessTest, OptionsAreAnsweredOnTheConsole) {
  const struct {
    std::vector<std::string> arguments;
    int status;
    const char* out;  // part of standard output
  } cases[] = {
      {{"--help"}, 0, "Usage: Dotweave [MASK]"},
      {{"-h"}, 0, "Usage: Dotweave [MASK]"},
      {{mask_, "--help"}, 0, "Usage: Dotweave [MASK]"},
      {{"--no-such-option"}, 2, ""},
  };
  for (const auto& c : cases) {
    int out = -1;
    const pid_t pid = Start(c.arguments, nullptr, &out);
    EXPECT_EQ(WaitForExit(pid), c.status) << c.arguments.back() << ": no window";
    std::string seen;
    char buffer[512];
    for (ssize_t n; (n = read(out, buffer, sizeof buffer)) > 0;) seen.append(buffer, n);
    close(out);
    EXPECT_NE(seen.find(c.out), std::string::npos) << seen;
  }
}

// Without a running Dotweave the mask opens in a window of its own, which then listens.
TEST_F(HandoverProcessTest, AloneItOpensTheMaskAndListens) {
  const pid_t alone = Start({mask_});
  EXPECT_TRUE(WaitForSocket()) << "it listens for the next one";
  int status = 0;
  EXPECT_EQ(waitpid(alone, &status, WNOHANG), 0) << "it is still running";
}

}  // namespace
