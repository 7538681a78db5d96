#pragma once
// Writes a file through a temporary file in the same folder and a rename, so readers and crashes
// never see a half-written file. On failure the temporary is removed, the old file stays, and
// TFileError is thrown with the target's name and the system's reason.
#include <cstdio>
#include <functional>
#include <string>

// `write` receives an open FILE* for the temporary; it may throw, and should return false when it
// failed on its own terms (the message is then "cannot write file").
void WriteFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write);
void WriteFileAtomically(const std::string& path, const std::string& content);

// The one way a file is replaced: a new file beside `path` (same folder, so the rename is atomic)
// that takes its place only at Commit. Destroyed or discarded before that, it is removed and
// `path` stays as it was. Its name keeps `path`'s extension, for writers that choose a format by
// the name; a writer may reopen it by that name. Made and committed on one thread at a time.
class TFileReplacement {
 public:
  explicit TFileReplacement(const std::string& path);  // throws TFileError ("cannot create file")
  ~TFileReplacement();
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  const std::string& TempPath() const { return temp_; }
  std::FILE* Stream() const { return file_; }  // open for writing until Commit or Discard
  // Gives the new file the old file's permissions (the umask's for a new name), flushes it to the
  // disk and renames it over `path`. Throws TFileError naming `path`; the new file is then gone.
  void Commit();
  void Discard();

 private:
  std::string path_, temp_;
  std::FILE* file_ = nullptr;
};

// Why an atomic write of `path` would fail now (a temporary cannot be made beside it, or the
// name is taken by something other than a file), or an empty string. Leaves nothing behind.
std::string WriteProblem(const std::string& path);

// Throws TFileError, with the reason ReadWholeFile would give, when `path` is missing, a folder
// or not readable; for readers that open the file themselves.
void CheckReadableFile(const std::string& path);
// Reads a whole file; throws TFileError when it cannot be opened or read.
std::string ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);
