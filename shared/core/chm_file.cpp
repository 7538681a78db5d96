#include "shared/core/chm_file.h"

#include <chm_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "shared/core/html_scan.h"

namespace {

constexpr char kTopicSeparator[] = "::/";
// Objects larger than this are not help pages; the limit keeps a damaged file from asking for
// gigabytes.
constexpr LONGUINT64 kMaxObject = 64u << 20;

constexpr LONGUINT64 kMaxBlock = 1u << 20;
constexpr char kResetTable[] =
    "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/"
    "InstanceData/ResetTable";

std::string Rooted(const std::string& path) { return path.starts_with("/") ? path : "/" + path; }

unsigned Word(const std::string& data, std::size_t at) {
  return std::uint8_t(data[at]) | unsigned(std::uint8_t(data[at + 1])) << 8;
}

int EnumeratePage(chmFile*, chmUnitInfo* ui, void* context) {
  const std::string path = ui->path;
  if (path.size() > 1 && !path.ends_with("/") && path[1] != '#' && path[1] != '$')
    static_cast<std::vector<std::string>*>(context)->push_back(path.substr(1));
  return CHM_ENUMERATOR_CONTINUE;
}

}  // namespace

std::string HelpAddress(const std::string& folder, const std::string& file,
                        const std::string& topic) {
  return topic.empty() ? folder + file : folder + file + kTopicSeparator + topic;
}

THelpAddress SplitHelpAddress(const std::string& address) {
  const auto at = address.find(kTopicSeparator);
  if (at == std::string::npos) return {address, ""};
  return {address.substr(0, at), address.substr(at + 3)};
}

std::vector<TContentsEntry> ParseContents(const std::string& hhc) {
  // Tags in order: list starts and ends change the depth, each object is one entry.
  std::vector<TContentsEntry> entries;
  int depth = -1;
  TContentsEntry entry;
  THtmlScanner scanner(hhc);
  for (THtmlToken token; scanner.Next(token);) {
    if (token.Kind != THtmlToken::TKind::Tag) continue;
    if (token.Name == "ul") {
      depth += token.Closing ? -1 : 1;
    } else if (token.Name == "object") {
      if (token.Closing && !entry.Name.empty()) entries.push_back(entry);
      entry = {"", "", std::max(depth, 0)};
    } else if (token.Name == "param" && !token.Closing) {
      std::string name = HtmlAttribute(token.Attributes, "name").value_or("");
      std::transform(name.begin(), name.end(), name.begin(), ::tolower);
      const std::string value = HtmlAttribute(token.Attributes, "value").value_or("");
      if (name == "name") entry.Name = value;
      if (name == "local") entry.Local = value;
    }
  }
  return entries;
}

TChmFile::TChmFile(const std::string& path) : chm_(chm_open(path.c_str())) {
  if (chm_ && !SaneBlocks()) {
    chm_close(chm_);
    chm_ = nullptr;
  }
  if (chm_) ReadSystem();
}

// chmlib allocates one buffer of the compressed section's block length, as the file states it,
// for every block it decompresses: a damaged length would cost gigabytes. Compilers write 32 KB.
bool TChmFile::SaneBlocks() const {
  const std::optional<std::string> table = ReadObject(kResetTable);
  if (!table) return true;  // nothing compressed
  if (table->size() < 40) return false;
  std::uint64_t blockLength = 0;
  for (int i = 7; i >= 0; --i) blockLength = blockLength << 8 | std::uint8_t((*table)[32 + i]);
  return blockLength > 0 && blockLength <= kMaxBlock;
}

TChmFile::~TChmFile() {
  if (chm_) chm_close(chm_);
}

std::optional<std::string> TChmFile::Read(const std::string& path) const {
  return ReadObject(Rooted(path));
}

std::optional<std::string> TChmFile::ReadObject(const std::string& path) const {
  if (!chm_) return std::nullopt;
  chmUnitInfo ui;
  if (chm_resolve_object(chm_, path.c_str(), &ui) != CHM_RESOLVE_SUCCESS) return std::nullopt;
  if (ui.length > kMaxObject) return std::nullopt;
  std::string data(static_cast<std::size_t>(ui.length), '\0');
  const LONGINT64 got =
      chm_retrieve_object(chm_, &ui, reinterpret_cast<unsigned char*>(data.data()), 0,
                          static_cast<LONGINT64>(ui.length));
  if (got != static_cast<LONGINT64>(ui.length)) return std::nullopt;
  return data;
}

std::vector<std::string> TChmFile::Pages() const {
  std::vector<std::string> pages;
  if (chm_) chm_enumerate(chm_, CHM_ENUMERATE_NORMAL, EnumeratePage, &pages);
  return pages;
}

// "#SYSTEM": a version word pair, then records of a code word, a length word and the data;
// code 0 names the contents file, code 2 the start page (both zero-terminated).
void TChmFile::ReadSystem() {
  const std::optional<std::string> system = Read("/#SYSTEM");
  if (!system) return;
  const std::string& data = *system;
  for (std::size_t at = 4; at + 4 <= data.size();) {
    const unsigned code = Word(data, at);
    const std::size_t length = Word(data, at + 2);
    if (at + 4 + length > data.size()) break;
    const std::string value =
        std::string(data.c_str() + at + 4, strnlen(data.c_str() + at + 4, length));
    if (code == 0) contentsFile_ = value;
    if (code == 2) defaultTopic_ = value;
    at += 4 + length;
  }
}
