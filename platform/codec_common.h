#pragma once
// Checks and little helpers shared by the picture readers and writers (not part of the public API).
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dib.h"
#include "platform/input_file.h"

namespace codec {

constexpr std::size_t kMaxPixelBytes = std::size_t{1} << 30;

// Throws TFileError for zero, negative or absurd sizes, before anything is allocated.
void CheckPictureSize(const std::string& name, long long width, long long height, int bitCount);

// A picture file opened for decoding: TInputFile's checks under the picture files' limit, and an
// empty file is a TFileError too.
class TPictureInput : public TInputFile {
 public:
  explicit TPictureInput(const std::string& path);
};

// Bytes in memory as a read-only stream, so that one decoder serves files and memory alike.
class TMemoryInput {
 public:
  TMemoryInput(const std::uint8_t* data, std::size_t size);  // size > 0; std::bad_alloc
  ~TMemoryInput();
  TMemoryInput(const TMemoryInput&) = delete;
  TMemoryInput& operator=(const TMemoryInput&) = delete;
  std::FILE* Stream() const { return file_; }

 private:
  std::FILE* file_ = nullptr;
};

// Writes a byte buffer through WriteFileAtomically.
void WriteBytesAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Writes every part, in order, with as few system calls as the system allows; false with errno
// set when a write fails (a full disk).
bool WriteGathered(int fd, std::vector<iovec>& parts);

// One row of any picture as blue, green, red triples (1/4/8 bits through the table).
void RowToBgr(const TDIB& picture, int y, std::uint8_t* bgr);

}  // namespace codec
