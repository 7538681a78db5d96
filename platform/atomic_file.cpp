#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/errors.h"
#include "platform/free_name.h"

// Replacements that are not committed yet, so a signal that ends the program can remove their
// files. Fixed slots, written before they are marked live, so the handler reads whole names only.
struct TLiveTemp {
  std::atomic<int> state{0};  // 0 free, 1 being filled or emptied, 2 live
  char name[PATH_MAX]{};
};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

namespace {

// The system's reason is a value of the message, so a window translates the rest.
TFileError SystemError(const std::string& path, const char* what, int err) {
  return TFileError(path, std::string(what) + ": %1", {std::strerror(err)});
}

// The file a write of `path` replaces: a symbolic link is followed (relative links from their own
// folder), so the link stays and its target gets the new content. A dangling link names the file
// to create.
std::string ReplacedFile(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = readlink(target.c_str(), link.data(), link.size());
    if (n <= 0 || n >= static_cast<ssize_t>(link.size())) return target;
    link.resize(static_cast<std::size_t>(n));
    const std::size_t slash = target.rfind('/');
    target =
        (link[0] == '/' || slash == std::string::npos) ? link : target.substr(0, slash + 1) + link;
  }
  return target;  // a loop: the system's own error follows at the open
}

constexpr char kTempMark[] = ".tmp-";
constexpr std::size_t kRandomLetters = 6;

TLiveTemp liveTemps[64];

TLiveTemp* RegisterTemp(const std::string& name) {
  if (name.size() >= PATH_MAX) return nullptr;
  for (TLiveTemp& slot : liveTemps) {
    int expected = 0;
    if (!slot.state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.state.store(2);
    return &slot;
  }
  return nullptr;  // so many at once: this one is only removed the ordinary way
}

void UnregisterTemp(TLiveTemp*& slot) {
  if (!slot) return;
  slot->state.store(1);
  slot->name[0] = '\0';
  slot->state.store(0);
  slot = nullptr;
}

extern "C" void RemoveTempsAndDie(int signal) {
  const int savedErrno = errno;
  for (TLiveTemp& slot : liveTemps)
    if (slot.state.load() == 2) unlink(slot.name);
  errno = savedErrno;
  // SA_RESETHAND put the default action back: the signal ends the program as it would have.
  raise(signal);
}

// Renames `from` to `to` unless `to` exists; 0 or the errno (EEXIST when `to` is taken).
int MoveUnlessTaken(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link is refused just as well when the name is taken.
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  unlink(from.c_str());
  return 0;
}

}  // namespace

std::string TemporaryNameFor(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  std::string stem = name, extension;
  if (dot != std::string::npos && dot > 0) {
    stem = name.substr(0, dot);
    extension = name.substr(dot);
  }
  const std::size_t longest = LongestFileName(folder);
  const std::size_t added = sizeof kTempMark - 1 + kRandomLetters;
  // The extension stays where it can (writers choose a format by it); the stem gives way.
  if (added + extension.size() >= longest) extension.clear();
  stem = CutUtf8(stem, longest - added - extension.size());
  return (slash == std::string::npos ? std::string() : folder) + stem + kTempMark +
         std::string(kRandomLetters, 'X') + extension;
}

void RemoveTemporariesOnSignals() {
  struct sigaction action {};
  action.sa_handler = RemoveTempsAndDie;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
}

TFileReplacement::TFileReplacement(const std::string& path)
    : path_(path), target_(ReplacedFile(path)) {
  struct stat st {};
  const bool exists = stat(target_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode))
    throw TFileError(path, S_ISDIR(st.st_mode) ? "is a folder, not a file"
                                               : "not a regular file (a FIFO or a device)");
  temp_ = TemporaryNameFor(target_);
  const std::size_t letters = temp_.rfind(kTempMark) + sizeof kTempMark - 1;
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // A new file is made with 0666 and the umask (and a folder's default rights) take off what
  // they take, as for any new file; a file that replaces another is private until Commit gives
  // it the old file's mode.
  const mode_t mode = exists ? 0600 : 0666;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    unsigned char random[kRandomLetters];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
      for (unsigned char& r : random) r = static_cast<unsigned char>(std::rand());
    for (std::size_t i = 0; i < kRandomLetters; ++i)
      temp_[letters + i] = kLetters[random[i] % (sizeof kLetters - 1)];
    fd = open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw SystemError(path, "cannot create file", errno);
  created_ = true;
  live_ = RegisterTemp(temp_);
  file_ = fdopen(fd, "wb");
  if (!file_) {
    const int err = errno;
    close(fd);
    Discard();
    throw SystemError(path, "cannot create file", err);
  }
}

TFileReplacement::~TFileReplacement() { Discard(); }

void TFileReplacement::Discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (created_) unlink(temp_.c_str());
  created_ = false;
  UnregisterTemp(live_);
}

void TFileReplacement::Commit() {
  if (!file_) throw TFileError(path_, "cannot write file");
  auto fail = [&](int err) {
    Discard();
    throw SystemError(path_, "cannot write file", err);
  };
  if (std::fflush(file_) != 0 || std::ferror(file_)) fail(errno ? errno : EIO);
  // A replaced file keeps its own permissions.
  struct stat st {};
  if (stat(target_.c_str(), &st) == 0) fchmod(fileno(file_), st.st_mode & 07777);
  if (fsync(fileno(file_)) != 0 && errno != EINVAL) fail(errno);
  const int closed = std::fclose(file_);
  const int closeErr = errno;
  file_ = nullptr;
  if (closed != 0) fail(closeErr);
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) fail(errno);
  created_ = false;
  UnregisterTemp(live_);
  SyncFolderOf(target_, path_);
}

std::string TFileReplacement::CommitBeside() {
  if (!file_) throw TFileError(path_, "cannot write file");
  // Beside the earlier file, the new one takes its mode.
  struct stat st {};
  if (stat(target_.c_str(), &st) == 0) fchmod(fileno(file_), st.st_mode & 07777);
  if (std::fflush(file_) != 0 || std::ferror(file_) ||
      (fsync(fileno(file_)) != 0 && errno != EINVAL) || std::fclose(file_) != 0) {
    const int err = errno ? errno : EIO;
    file_ = nullptr;
    Discard();
    throw SystemError(path_, "cannot write file", err);
  }
  file_ = nullptr;
  const std::size_t slash = target_.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target_.substr(0, slash);
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0;
  std::string used;
  try {
    used = ClaimFreeName(
        folder, hasExtension ? name.substr(0, dot) : name, hasExtension ? name.substr(dot) : "",
        [&](const std::string& candidate) { return MoveUnlessTaken(temp_, candidate); });
  } catch (const TFileError&) {
    Discard();
    throw;
  }
  created_ = false;
  UnregisterTemp(live_);
  SyncFolderOf(used, path_);
  return used;
}

void SyncFolderOf(const std::string& file, const std::string& nameForErrors) {
  const std::size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // a folder we may not read: the file is there, only not forced out
  const int synced = fsync(fd);
  const int err = errno;
  close(fd);
  if (synced != 0 && err != EINVAL && err != EROFS)
    throw SystemError(nameForErrors, "cannot write file", err);
}

void WriteFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  TFileReplacement file(path);
  if (!write(file.Stream())) throw TFileError(path, "cannot write file");
  file.Commit();
}

std::string WriteProblem(const std::string& path) {
  try {
    TFileReplacement probe(path);
  } catch (const TFileError& e) {
    return e.what();
  }
  return {};
}

void WriteFileAtomically(const std::string& path, const std::string& content) {
  WriteFileAtomically(path, [&](std::FILE* f) {
    return std::fwrite(content.data(), 1, content.size(), f) == content.size();
  });
}

void CheckReadableFile(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) throw TFileError(path, "file not found");
  if (S_ISDIR(st.st_mode)) throw TFileError(path, "is a folder, not a file");
  if (access(path.c_str(), R_OK) != 0)
    throw TFileError(path, std::string("cannot open file: ") + std::strerror(errno));
}

std::string ReadWholeFile(const std::string& path) {
  CheckReadableFile(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TFileError(path, std::string("cannot open file: ") + std::strerror(errno));
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw TFileError(path, "cannot read file");
  return ss.str();
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
