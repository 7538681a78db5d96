#include "platform/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/errors.h"

namespace {

// The umask, learnt once before main starts any thread: asking for it means setting it, and a
// second thread creating a file in between would get the value set in passing.
const mode_t kUmask = [] {
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}();

// `path` with ".tmp-XXXXXX" before its extension, for mkstemps.
std::string TempNameFor(const std::string& path, int& suffixLength) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0 &&
                            (slash == std::string::npos || dot > slash + 1);
  const std::size_t cut = hasExtension ? dot : path.size();
  suffixLength = static_cast<int>(path.size() - cut);
  return path.substr(0, cut) + ".tmp-XXXXXX" + path.substr(cut);
}

std::string Reason(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

}  // namespace

TFileReplacement::TFileReplacement(const std::string& path) : path_(path) {
  int suffix = 0;
  temp_ = TempNameFor(path, suffix);
  const int fd = mkstemps(temp_.data(), suffix);
  if (fd < 0) throw TFileError(path, Reason("cannot create file", errno));
  file_ = fdopen(fd, "wb");
  if (!file_) {
    const int err = errno;
    close(fd);
    unlink(temp_.c_str());
    throw TFileError(path, Reason("cannot create file", err));
  }
}

TFileReplacement::~TFileReplacement() { Discard(); }

void TFileReplacement::Discard() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  unlink(temp_.c_str());
}

void TFileReplacement::Commit() {
  if (!file_) throw TFileError(path_, "cannot write file");
  auto fail = [&](int err) {
    Discard();
    throw TFileError(path_, Reason("cannot write file", err));
  };
  if (std::fflush(file_) != 0 || std::ferror(file_)) fail(errno ? errno : EIO);
  // mkstemp makes files 0600; a replaced file keeps its own permissions.
  struct stat st {};
  const mode_t mode = (stat(path_.c_str(), &st) == 0) ? (st.st_mode & 07777) : (0666 & ~kUmask);
  fchmod(fileno(file_), mode);
  if (fsync(fileno(file_)) != 0 && errno != EINVAL) fail(errno);
  const int closed = std::fclose(file_);
  const int closeErr = errno;
  file_ = nullptr;
  if (closed != 0 || std::rename(temp_.c_str(), path_.c_str()) != 0) {
    const int err = closed != 0 ? closeErr : errno;
    unlink(temp_.c_str());
    throw TFileError(path_, Reason("cannot write file", err));
  }
}

void WriteFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  TFileReplacement file(path);
  if (!write(file.Stream())) throw TFileError(path, "cannot write file");
  file.Commit();
}

std::string WriteProblem(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return path + ": not a file";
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
