#include "platform/free_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/errors.h"

std::string CreateFreeFile(const std::string& folder, const std::string& stem,
                           const std::string& extension) {
  constexpr int kTries = 10000;
  const std::string base = folder + '/' + stem;
  for (int n = 1; n <= kTries; ++n) {
    const std::string path = base + (n == 1 ? "" : '_' + std::to_string(n)) + extension;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) throw TFileError(path, std::strerror(errno));
  }
  throw TFileError(base + extension, "no free name is left");
}

std::string WriteFreeFile(const std::string& folder, const std::string& stem,
                          const std::string& extension,
                          const std::function<void(const std::string& path)>& write) {
  const std::string path = CreateFreeFile(folder, stem, extension);
  try {
    write(path);
  } catch (...) {
    std::remove(path.c_str());
    throw;
  }
  return path;
}
