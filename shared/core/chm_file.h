#pragma once
// Compiled help files: the help address rule and a reader of the pages, the start page and the
// table of contents of a .chm file (through chmlib). Window-free; the help window is html_help.h.
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct chmFile;

// "<folder><file>::/<topic>", or "<folder><file>" without a topic; `folder` ends with "/".
std::string HelpAddress(const std::string& folder, const std::string& file,
                        const std::string& topic);

struct THelpAddress {
  std::string File;   // the help file's path
  std::string Topic;  // empty: the start page
};
THelpAddress SplitHelpAddress(const std::string& address);

struct TContentsEntry {
  std::string Name;
  std::string Local;  // the page, as the contents file names it
  int Depth = 0;      // 0 for the top level
};
// The entries of a contents file (.hhc, HTML with "text/sitemap" objects), in order.
std::vector<TContentsEntry> ParseContents(const std::string& hhc);

class TChmFile {
 public:
  // A file that cannot be opened as a CHM leaves the object closed.
  explicit TChmFile(const std::string& path);
  ~TChmFile();
  TChmFile(const TChmFile&) = delete;
  TChmFile& operator=(const TChmFile&) = delete;

  bool IsOpen() const { return chm_ != nullptr; }
  // The object at `path` ("index.htm" or "/index.htm"), if the file holds it.
  std::optional<std::string> Read(const std::string& path) const;
  // The start page and the contents file the compiler recorded ("" when it recorded none).
  const std::string& DefaultTopic() const { return defaultTopic_; }
  const std::string& ContentsFile() const { return contentsFile_; }
  // The names of the pages held (paths from the root, without the leading "/").
  std::vector<std::string> Pages() const;

 private:
  void ReadSystem();
  bool SaneBlocks() const;
  std::optional<std::string> ReadObject(const std::string& path) const;  // path as stored

  chmFile* chm_ = nullptr;
  std::string defaultTopic_;
  std::string contentsFile_;
};
