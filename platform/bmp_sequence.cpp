/*
 * Builds and recognizes numbered frame names made of a prefix, a zero-padded number and an
 * extension. The first file of a sequence is found by its "0000." mark, and CountSequence probes
 * the numbered files on disk one by one.
 */
#include "platform/bmp_sequence.h"

#include <cstdio>

#include "platform/atomic_file.h"
#include "platform/picture_file.h"

namespace {
const char kFirstMark[] = "0000.";
}

std::string SequenceFileName(const std::string& prefix, int number,
                             const std::string& extension) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", number);
  return prefix + digits + extension;
}

bool SequenceOutput(const std::string& output, std::string& prefix, std::string& extension) {
  const std::size_t slash = output.find_last_of('/');
  const std::string name = output.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) {
    if (name.empty()) return false;
    // A name without a dot is used whole as the prefix: "out/turn" gives the frames
    // out/turn0000.bmp, out/turn0001.bmp and so on.
    prefix = output, extension = ".bmp";
    return true;
  }
  // A name such as ".bmp" has no stem and is refused; otherwise the four-character extension is
  // split off the whole path, keeping its case as written.
  if (dot == 0 || LowerExtension(name) != ".bmp") return false;
  prefix = output.substr(0, output.size() - 4);
  extension = output.substr(output.size() - 4);
  return true;
}

bool SequencePrefix(const std::string& firstFile, std::string& prefix) {
  const std::size_t slash = firstFile.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t mark = firstFile.rfind(kFirstMark);
  if (mark == std::string::npos || mark < nameStart) return false;
  prefix = firstFile.substr(0, mark);
  return true;
}

std::string SequenceExtension(const std::string& firstFile) {
  const std::size_t mark = firstFile.rfind(kFirstMark);
  // mark + 4 skips the four zeros, so the extension keeps its dot: "clip0000.BMP" gives ".BMP".
  return mark == std::string::npos ? std::string(".bmp") : firstFile.substr(mark + 4);
}

int CountSequence(const std::string& prefix, const std::string& extension) {
  int count = 1;
  while (count < 0x7FFFFFFF && FileExists(SequenceFileName(prefix, count, extension))) ++count;
  return count;
}
