#pragma once
// The one way a reader opens a file. Only regular files are read: a device (/dev/zero), a pipe
// or a folder gets a clear message instead of a read that never ends or never starts; a file
// larger than the reader's limit is refused before a byte is read; the first bytes are at hand
// so that the format is told before the rest is read. Errors: TFileError naming the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Settings and language files are short texts written by the programs or by hand.
inline constexpr std::uint64_t kMaxTextFileBytes = std::uint64_t{16} << 20;
// Larger than any picture within the readers' pixel limit needs, run-length BMPs included.
inline constexpr std::uint64_t kMaxPictureFileBytes = std::uint64_t{3} << 30;

class TInputFile {
 public:
  // Throws TFileError: "file not found", "is a folder, not a file", "is a device, not a file",
  // "is a pipe, not a file", "is a socket, not a file", "cannot open file: <reason>", and
  // "file too large" beyond `maxBytes`. Opening never waits, not even for a pipe.
  TInputFile(const std::string& path, std::uint64_t maxBytes);
  ~TInputFile();
  TInputFile(const TInputFile&) = delete;
  TInputFile& operator=(const TInputFile&) = delete;

  const std::string& Path() const { return path_; }
  std::uint64_t Size() const { return size_; }
  // Positioned at the start until read; owned by this object.
  std::FILE* Stream() const { return file_; }
  // Up to `count` bytes from the current position, fewer at the end. TFileError on a read error.
  std::string Read(std::size_t count);
  // The first `count` bytes (fewer when the file is shorter); the position returns to the start.
  std::string Head(std::size_t count);

 private:
  std::string path_;
  std::uint64_t size_ = 0;
  std::FILE* file_ = nullptr;
};

// The whole file, at most `maxBytes` of it (larger: "file too large").
std::string ReadInputFile(const std::string& path, std::uint64_t maxBytes);

// Throws what TInputFile would for a file that cannot be read at all (no size limit); for callers
// that only hand the name on.
void CheckInputFile(const std::string& path);

// A text file (settings, language): refused ("not a text file") when it holds a NUL byte, as
// pictures and other binary files do; a UTF-8 byte-order mark is dropped.
std::string ReadTextFile(const std::string& path, std::uint64_t maxBytes = kMaxTextFileBytes);
