#include "platform/process_instances.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "../support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class ProcessInstancesTest : public testsupport::TTempDirTest {
 protected:
  // A copy of the probe under `name` in this test's folder, so parallel tests never meet.
  std::string Probe(const std::string& name) {
    const std::string path = Path(name);
    if (fs::exists(path)) return path;  // a running copy cannot be overwritten
    fs::copy_file(INSTANCE_PROBE, path);
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  pid_t Start(const std::string& program, const std::string& marker, bool endOthers) {
    const pid_t pid = fork();
    if (pid == 0) {
      execl(program.c_str(), program.c_str(), marker.c_str(), endOthers ? "end-others" : nullptr,
            nullptr);
      _exit(127);
    }
    started_.push_back(pid);
    return pid;
  }
  static bool WaitFor(const std::string& marker) {
    for (int i = 0; i < 200 && !fs::exists(marker); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return fs::exists(marker);
  }
  // Ends the child and tells by which signal it ended. A fatal signal decides the ending when it
  // is sent, so a child that another copy ended before writing its marker ends by that signal,
  // and one still running by the SIGKILL sent here; no wait for a signal that may never come.
  static int EndingSignal(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
  }
  void TearDown() override {
    for (pid_t pid : started_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    TTempDirTest::TearDown();
  }
  std::vector<pid_t> started_;
};

TEST_F(ProcessInstancesTest, TheCopyStartedLastEndsTheOthersOfTheSameName) {
  const std::string unique = "Probe_" + std::to_string(getpid());
  struct Case {
    const char* what;
    std::string secondName;
    bool endOthers;
    int firstEndedBy;
  } cases[] = {
      {"same name", unique, true, SIGTERM},
      {"single instance off", unique, false, SIGKILL},
      {"name compared without case", "sub/PROBE_" + std::to_string(getpid()), true, SIGTERM},
      {"another program", "Other_" + std::to_string(getpid()), true, SIGKILL},
  };
  fs::create_directories(Path("sub"));
  for (const Case& c : cases) {
    const pid_t first = Start(Probe(unique), Path("first"), true);
    ASSERT_TRUE(WaitFor(Path("first"))) << c.what;
    const pid_t second = Start(Probe(c.secondName), Path("second"), c.endOthers);
    ASSERT_TRUE(WaitFor(Path("second"))) << c.what;
    EXPECT_EQ(EndingSignal(first), c.firstEndedBy) << c.what;
    EXPECT_EQ(kill(second, 0), 0) << c.what << ": the last copy survives";
    kill(second, SIGKILL);
    waitpid(second, nullptr, 0);
    fs::remove(Path("first"));
    fs::remove(Path("second"));
  }
}

TEST_F(ProcessInstancesTest, NeverListsItself) {
  for (pid_t pid : OtherInstances(OwnExecutable())) EXPECT_NE(pid, getpid());
  EXPECT_TRUE(OtherInstances("").empty());
}

}  // namespace
