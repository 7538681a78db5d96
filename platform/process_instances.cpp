/*
 * Finds other running copies of a program by walking the numeric entries of /proc and keeping the
 * processes of the calling user whose exe link has the same file name after ASCII upper-casing.
 * OtherInstances folds the given executable name once, then folds each candidate's link target the
 * same way and compares the two. EndOtherInstances only adds the signalling. An unreadable link or
 * a failed stat drops a process without any error.
 */
#include "platform/process_instances.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string FoldedFileName(std::string path) {
  // A running program whose file was replaced or removed shows " (deleted)" after its path.
  const std::string deleted = " (deleted)";
  // The size check leaves a path made only of the suffix unchanged instead of cutting it to
  // nothing.
  if (path.size() > deleted.size() && path.ends_with(deleted))
    path.resize(path.size() - deleted.size());
  std::string name = fs::path(path).filename().string();
  // Only ASCII letters are upper-cased and bytes from 0x80 pass unchanged, so "Foo.bin" matches
  // "FOO.BIN" while other bytes must match exactly.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(c < 0x80 ? std::toupper(c) : c); });
  return name;
}

std::string LinkTarget(const fs::path& link) {
  std::error_code ec;
  const fs::path target = fs::read_symlink(link, ec);
  return ec ? std::string() : target.string();
}

bool SameUser(const fs::path& processDir) {
  struct stat info {};
  return stat(processDir.c_str(), &info) == 0 && info.st_uid == getuid();
}

}  // namespace

std::string OwnExecutable() { return LinkTarget("/proc/self/exe"); }

std::vector<pid_t> OtherInstances(const std::string& ownExecutable) {
  std::vector<pid_t> found;
  const std::string own = FoldedFileName(ownExecutable);
  // Without a name of its own there is nothing to match, so the list stays empty.
  if (own.empty()) return found;
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry.empty() || !std::all_of(entry.begin(), entry.end(), ::isdigit)) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(entry));
    // stat also fails for a process that has already vanished, which skips it too.
    if (pid == getpid() || !SameUser(it->path())) continue;
    const std::string exe = LinkTarget(it->path() / "exe");
    if (!exe.empty() && FoldedFileName(exe) == own) found.push_back(pid);
  }
  return found;
}

int EndOtherInstances(const std::string& ownExecutable) {
  int ended = 0;
  for (pid_t pid : OtherInstances(ownExecutable))
    if (kill(pid, SIGTERM) == 0) ++ended;
  return ended;
}
