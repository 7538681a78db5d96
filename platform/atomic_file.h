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
// the name, and always fits the folder; a writer may reopen it by that name. Made and committed
// on one thread at a time.
// A symbolic link stays: the file it points to is replaced. A FIFO, device or folder is refused.
// Until it is committed or discarded, the new file is removed by a signal that ends the program
// once RemoveTemporariesOnSignals was called.
class TFileReplacement {
 public:
  // Throws TFileError ("cannot create file", or why `path` is no file to replace).
  explicit TFileReplacement(const std::string& path);
  ~TFileReplacement();
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  const std::string& TempPath() const { return temp_; }
  std::FILE* Stream() const { return file_; }  // open for writing until Commit or Discard
  // Gives the new file the old file's permissions (the umask's for a new name), flushes it to the
  // disk, renames it over `path` and flushes the folder, so a saved file survives a power cut.
  // Throws TFileError naming `path`; the new file is then gone.
  void Commit();
  // As Commit, but never over an earlier file: the file goes under `path`'s name when that is
  // free, else under the first free name beside it (CreateFreeFile's), which is returned.
  std::string CommitBeside();
  void Discard();

 private:
  std::string path_, target_, temp_;
  std::FILE* file_ = nullptr;
  bool created_ = false;              // the new file is there to remove
  struct TLiveTemp* live_ = nullptr;  // the entry that a signal's cleanup finds it by
};

// The temporary name TFileReplacement uses for `path`: ".tmp-XXXXXX" before the extension, the
// stem shortened (whole UTF-8 characters) where the name would not fit the folder.
std::string TemporaryNameFor(const std::string& path);

// Makes SIGINT, SIGTERM, SIGHUP and SIGQUIT remove the files of the replacements not yet
// committed before they end the program as they would have; for command-line tools, called once
// at the start of main.
void RemoveTemporariesOnSignals();

// Flushes the folder of `file` to the disk, so a rename in it lasts; TFileError naming
// `nameForErrors` when the disk refuses.
void SyncFolderOf(const std::string& file, const std::string& nameForErrors);

// Why an atomic write of `path` would fail now (a temporary cannot be made beside it, or the
// name is taken by something other than a file or a link to one), or an empty string. Leaves
// nothing behind.
std::string WriteProblem(const std::string& path);

// Throws TFileError, with the reason ReadWholeFile would give, when `path` is missing, a folder
// or not readable; for readers that open the file themselves.
void CheckReadableFile(const std::string& path);
// Reads a whole file; throws TFileError when it cannot be opened or read.
std::string ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);
