/*
 * Finds an unused file name by trying stem, stem_2, stem_3 and so on through a claim callback,
 * after shortening the stem to fit the folder's name limit without splitting a UTF-8 character.
 * CreateFreeFile claims a name with an exclusive create, and WriteFreeFile deletes the claimed
 * file when its writer throws.
 */
#include "platform/free_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/errors.h"

std::string CutUtf8(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

std::size_t LongestFileName(const std::string& folder) {
  const long max = pathconf(folder.c_str(), _PC_NAME_MAX);
  // pathconf returns -1 when it cannot tell, and NAME_MAX is used instead.
  return max > 0 ? static_cast<std::size_t>(max) : NAME_MAX;
}

std::string ClaimFreeName(const std::string& folder, const std::string& stem,
                          const std::string& extension,
                          const std::function<int(const std::string& path)>& claim) {
  constexpr int kTries = 10000;
  const std::size_t longest = LongestFileName(folder);
  // A stem of any length (a model's name) still gives names the folder takes; "_10000" is the
  // longest number added.
  const std::size_t room = longest > extension.size() + 6 ? longest - extension.size() - 6 : 1;
  const std::string base = folder + '/' + CutUtf8(stem, room);
  for (int n = 1; n <= kTries; ++n) {
    const std::string path = base + (n == 1 ? "" : '_' + std::to_string(n)) + extension;
    const int err = claim(path);
    if (err == 0) return path;
    // Any error but an existing name ends the search at once.
    if (err != EEXIST) throw TFileError(path, std::strerror(err));
  }
  throw TFileError(base + extension, "no free name is left");
}

std::string CreateFreeFile(const std::string& folder, const std::string& stem,
                           const std::string& extension) {
  return ClaimFreeName(folder, stem, extension, [](const std::string& path) {
    // O_EXCL makes the existence test and the creation a single step, so a name taken in between
    // yields EEXIST and the next number.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
  });
}

std::string WriteFreeFile(const std::string& folder, const std::string& stem,
                          const std::string& extension,
                          const std::function<void(const std::string& path)>& write) {
  const std::string path = CreateFreeFile(folder, stem, extension);
  try {
    write(path);
  } catch (...) {
    // The empty or partly written file is removed before the exception goes on.
    std::remove(path.c_str());
    throw;
  }
  return path;
}
