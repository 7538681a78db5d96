#pragma once
// Runs a piece of code in a forked child with a cap on its address space and an alarm, so that a
// size bomb or a hang fails the test instead of taking the machine. The child reports one line.
// Under AddressSanitizer (which reserves terabytes of address space) only the alarm applies.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <new>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define DW_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DW_TEST_ASAN 1
#endif
#endif

namespace testsupport {

struct TChildOutcome {
  std::string report;  // what `body` returned, or what the child threw
  int signal = 0;      // the signal that ended the child (SIGALRM: it ran out of time)
  bool outOfMemory = false;

  // For test messages: how the child ended.
  std::string Describe() const {
    if (outOfMemory) return "ran out of its memory cap";
    if (signal == SIGALRM) return "ran out of time";
    if (signal != 0) return "ended by signal " + std::to_string(signal);
    return "reported \"" + report + "\"";
  }
  bool Finished() const { return signal == 0 && !outOfMemory; }
};

// The address space the process holds now, in bytes (0 when unknown).
inline std::size_t AddressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

// `body` may use at most `extraBytes` of address space more than the process holds at the fork,
// and `seconds` of time.
inline TChildOutcome RunBounded(const std::function<std::string()>& body, std::size_t extraBytes,
                                unsigned seconds) {
  int fds[2];
  if (pipe(fds) != 0) return {"pipe failed", 0, false};
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
#ifndef DW_TEST_ASAN
    const rlim_t cap = AddressSpaceInUse() + extraBytes;
    const rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
#else
    (void)extraBytes;
#endif
    alarm(seconds);
    std::string report;
    int code = 0;
    try {
      report = body();
    } catch (const std::bad_alloc&) {
      code = 3;
    } catch (const std::exception& e) {
      report = std::string("exception: ") + e.what();
    }
    if (!report.empty() && write(fds[1], report.data(), report.size()) < 0) code = 4;
    _exit(code);
  }
  close(fds[1]);
  TChildOutcome outcome;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) outcome.report.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) outcome.outOfMemory = true;
  return outcome;
}

}  // namespace testsupport
