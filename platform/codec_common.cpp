/*
 * Shared helpers for the picture codecs: a size check on a header's declared dimensions before any
 * pixels are read, and input wrappers that refuse empty files or read a memory buffer as a stream.
 * Also atomic and gathered writes, and the conversion of one row of any depth to blue-green-red
 * bytes.
 */
#include "platform/codec_common.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/atomic_file.h"
#include "platform/errors.h"

namespace codec {

void CheckPictureSize(const std::string& name, long long width, long long height, int bitCount) {
  if (width < 0 || height < 0) throw TFileError(name, "invalid picture size");
  if (width == 0 || height == 0) throw TFileError(name, "picture has no pixels");
  if (width > kMaxPictureSide || height > kMaxPictureSide) throw TFileError(name, "picture too large");
  // The row length padded to whole 32-bit words: width 10 at 24 bits gives (240 + 31) / 32 * 4 =
  // 32 bytes.
  const auto stride = static_cast<std::size_t>((width * bitCount + 31) / 32 * 4);
  if (stride * static_cast<std::size_t>(height) > kMaxPixelBytes)
    throw TFileError(name, "picture too large");
}

TPictureInput::TPictureInput(const std::string& path) : TInputFile(path, kMaxPictureFileBytes) {
  if (Size() == 0) throw TFileError(path, "empty file");
}

TMemoryInput::TMemoryInput(const std::uint8_t* data, std::size_t size)
    : file_(fmemopen(const_cast<std::uint8_t*>(data), size, "rb")) {
  // A failed fmemopen is reported as an allocation failure.
  if (!file_) throw std::bad_alloc();
}

TMemoryInput::~TMemoryInput() { std::fclose(file_); }

void WriteBytesAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  WriteFileAtomically(path, [&](std::FILE* f) {
    return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  });
}

bool WriteGathered(int fd, std::vector<iovec>& parts) {
  // sysconf returns -1 when the limit is unknown; at least one part is then written per call.
  const std::size_t batch = static_cast<std::size_t>(std::max(1L, sysconf(_SC_IOV_MAX)));
  std::size_t first = 0;
  while (first < parts.size()) {
    const int count = static_cast<int>(std::min(batch, parts.size() - first));
    const ssize_t written = writev(fd, parts.data() + first, count);
    // An interrupted call wrote nothing and is simply repeated.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    // Skips what went out; a part written in half is shortened and sent again.
    auto left = static_cast<std::size_t>(written);
    while (first < parts.size() && left >= parts[first].iov_len) left -= parts[first++].iov_len;
    // With parts of 10 and 6 bytes and 13 written, the first part is dropped and the second starts
    // 3 bytes in with 3 left. The caller's vector is changed by this.
    if (left > 0) {
      parts[first].iov_base = static_cast<std::uint8_t*>(parts[first].iov_base) + left;
      parts[first].iov_len -= left;
    }
  }
  return true;
}

void RowToBgr(const TDIB& picture, int y, std::uint8_t* bgr) {
  const int w = picture.Width();
  const std::uint8_t* row = picture.ScanLine(y);
  switch (picture.BitCount()) {
    case 24:
      std::memcpy(bgr, row, static_cast<std::size_t>(w) * 3);
      return;
    case 8: {
      const TColorTable& t = picture.ColorTable();
      for (int x = 0; x < w; ++x) {
        const TRGBQuad& q = t[row[x]];
        bgr[3 * x] = q.rgbBlue;
        bgr[3 * x + 1] = q.rgbGreen;
        bgr[3 * x + 2] = q.rgbRed;
      }
      return;
    }
    // 32-bit rows keep blue, green and red in the first three bytes of each pixel; the fourth byte
    // is skipped.
    case 32:
      for (int x = 0; x < w; ++x) std::memcpy(bgr + 3 * x, row + 4 * x, 3);
      return;
    // Other depths go through PixelColor one pixel at a time.
    default:
      for (int x = 0; x < w; ++x) {
        const TColor c = picture.PixelColor(x, y);
        bgr[3 * x] = static_cast<std::uint8_t>(ColorB(c));
        bgr[3 * x + 1] = static_cast<std::uint8_t>(ColorG(c));
        bgr[3 * x + 2] = static_cast<std::uint8_t>(ColorR(c));
      }
  }
}

}  // namespace codec
