#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/errors.h"

namespace {

// Why a file of this kind is not read; empty for a regular file.
const char* KindProblem(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a pipe, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  return "is a device, not a file";
}

[[noreturn]] void ThrowOpenError(const std::string& path, int error) {
  if (error == ENOENT || error == ENOTDIR) throw TFileError(path, "file not found");
  throw TFileError(path, std::string("cannot open file: ") + std::strerror(error));
}

}  // namespace

TInputFile::TInputFile(const std::string& path, std::uint64_t maxBytes) : path_(path) {
  // The kind is checked by name first, so that a device is never opened (opening some has
  // effects); O_NONBLOCK keeps a pipe that appears in between from blocking the open.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) ThrowOpenError(path, errno);
  if (*KindProblem(st.st_mode)) throw TFileError(path, KindProblem(st.st_mode));
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) ThrowOpenError(path, errno);
  if (fstat(fd, &st) != 0) {
    const int error = errno;
    close(fd);
    ThrowOpenError(path, error);
  }
  if (*KindProblem(st.st_mode)) {
    close(fd);
    throw TFileError(path, KindProblem(st.st_mode));
  }
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    close(fd);
    throw TFileError(path, "file too large");
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file_ = fdopen(fd, "rb");
  if (!file_) {
    const int error = errno;
    close(fd);
    ThrowOpenError(path, error);
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
}

TInputFile::~TInputFile() {
  if (file_) std::fclose(file_);
}

std::string TInputFile::Read(std::size_t count) {
  std::string data(count, '\0');
  const std::size_t got = std::fread(data.data(), 1, count, file_);
  if (got < count && std::ferror(file_)) throw TFileError(path_, "cannot read file");
  data.resize(got);
  return data;
}

std::string TInputFile::Head(std::size_t count) {
  std::string head = Read(count);
  std::rewind(file_);
  return head;
}

std::string ReadInputFile(const std::string& path, std::uint64_t maxBytes) {
  TInputFile file(path, maxBytes);
  std::string data = file.Read(static_cast<std::size_t>(file.Size()));
  // The size is the one of the open: a file that grows meanwhile is read up to the limit only.
  for (std::string more; !(more = file.Read(1 << 16)).empty();) {
    if (more.size() > maxBytes - data.size()) throw TFileError(path, "file too large");
    data += more;
  }
  return data;
}

void CheckInputFile(const std::string& path) { TInputFile file(path, UINT64_MAX); }

std::string ReadTextFile(const std::string& path, std::uint64_t maxBytes) {
  std::string text = ReadInputFile(path, maxBytes);
  if (text.find('\0') != std::string::npos) throw TFileError(path, "not a text file");
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return text;
}
