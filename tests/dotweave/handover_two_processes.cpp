// Two real Dotweave processes: the second, started with a mask, hands it to the first and ends at
// once; the first opens it. Each runs offscreen with its own settings, home and runtime folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

  // Starts Dotweave with `arguments`; its stderr comes out of `*stderrFd` when asked for.
  pid_t Start(const std::vector<std::string>& arguments, int* stderrFd = nullptr) {
    int pipeFds[2] = {-1, -1};
    if (stderrFd && pipe(pipeFds) != 0) return -1;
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

  // Reads `fd` until `line` has come; false when the stream ended or the bound passed first.
  static bool WaitForLine(int fd, const std::string& line, std::string& seen) {
    for (const auto end = Clock::now() + kBound; Clock::now() < end;) {
      if (seen.find(line + "\n") != std::string::npos) return true;
      pollfd ready{fd, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char buffer[512];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) return false;
      seen.append(buffer, n);
    }
    return false;
  }

  std::string mask_;
  std::vector<pid_t> running_;
};

TEST_F(HandoverProcessTest, ASecondDotweaveHandsItsMaskToTheFirstAndEnds) {
  int firstErr = -1;
  const pid_t first = Start({}, &firstErr);
  ASSERT_GT(first, 0);
  const std::string socket = Path("run") + "/dotweave-" + std::to_string(getuid()) + ".socket";
  for (const auto end = Clock::now() + kBound; !fs::is_socket(socket) && Clock::now() < end;)
    usleep(10000);
  ASSERT_TRUE(fs::is_socket(socket)) << "the first Dotweave listens";

  const pid_t second = Start({mask_});
  const int status = WaitForExit(second);
  EXPECT_EQ(status, 0) << "-1: the second Dotweave opened a window of its own";

  std::string seen;
  EXPECT_TRUE(WaitForLine(firstErr, "Dotweave: opened " + mask_, seen)) << seen;
  close(firstErr);
  kill(first, SIGTERM);
  WaitForExit(first);
}

// Without a running Dotweave the mask opens in a window of its own, which then listens.
TEST_F(HandoverProcessTest, AloneItOpensTheMaskAndListens) {
  const pid_t alone = Start({mask_});
  const std::string socket = Path("run") + "/dotweave-" + std::to_string(getuid()) + ".socket";
  for (const auto end = Clock::now() + kBound; !fs::is_socket(socket) && Clock::now() < end;)
    usleep(10000);
  EXPECT_TRUE(fs::is_socket(socket)) << "it listens for the next one";
  int status = 0;
  EXPECT_EQ(waitpid(alone, &status, WNOHANG), 0) << "it is still running";
}

}  // namespace
