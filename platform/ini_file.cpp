/*
 * Implements TIniFile: text is parsed into sections kept in file order, each holding an entries
 * vector plus a hash index from the lower-case key to the entry's position, and sectionIndex_ does
 * the same for sections. Every lookup folds the name and goes through the index. Writes update or
 * append in memory, then call Changed, which flushes at once unless a batch is open. Erasing
 * shifts positions, so the matching index is rebuilt. Flush writes Serialize's text atomically and
 * does nothing to a file that existed but could not be read.
 */
#include "platform/ini_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/input_file.h"

namespace {

// Longest value ReadString hands out.
constexpr std::size_t kMaxString = 1023;

std::string Trim(const std::string& s) {
  const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  auto b = std::find_if(s.begin(), s.end(), notSpace);
  auto e = std::find_if(s.rbegin(), s.rend(), notSpace).base();
  // An all-blank string leaves b past e, hence the empty result.
  return b < e ? std::string(b, e) : std::string();
}

// Names match without regard to case: lookups go by the lower-case form.
std::string Folded(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

}  // namespace

bool TIniFile::ParseInteger(const std::string& text, int& out) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  const char* s = t.c_str();
  bool negative = false;
  // Only one sign is taken; the isxdigit test below then refuses "+-5", a bare "0x" or a sign with
  // no digits, so strtoll never sees a sign or a blank.
  if (*s == '+' || *s == '-') negative = (*s++ == '-');
  int base = 10;
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s += 2;
  }
  if (!std::isxdigit(static_cast<unsigned char>(*s))) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s, &end, base);
  // The whole text must be consumed ("12a" fails), and ERANGE catches values beyond long long.
  if (*end != '\0' || errno == ERANGE) return false;
  const long long signedV = negative ? -v : v;
  // Hexadecimal may spell the full 32-bit pattern (0xFFFFFFFF is -1).
  if (base == 16 && !negative && v <= 0xFFFFFFFFLL) {
    out = static_cast<int>(static_cast<unsigned int>(v));
    return true;
  }
  // Decimal "2147483648" is refused here.
  if (signedV < INT_MIN || signedV > INT_MAX) return false;
  out = static_cast<int>(signedV);
  return true;
}

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
  struct stat st {};
  // Only a missing file counts as a first start; any other stat failure falls through to the read,
  // which reports its own error.
  if (stat(fileName_.c_str(), &st) != 0 && errno == ENOENT) return;  // a first start
  try {
    Parse(ReadTextFile(fileName_));
  } catch (const TFileError& e) {
    lastError_ = e.what();
    // Marks the file so that Flush never replaces it; the entries stay empty.
    unreadable_ = true;
  }
}

TIniFile TIniFile::FromText(const std::string& text) {
  // An empty file name keeps Flush from writing; Parse calls no Changed, so filling marks nothing
  // dirty.
  TIniFile ini{std::string()};
  ini.Parse(text);
  return ini;
}

void TIniFile::Parse(const std::string& text) {
  TSection* current = nullptr;
  std::size_t pos = 0;
  // "<=" lets a last line without a newline be read; pos then passes the size and the loop ends.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    // A ';' counts as a comment only at the start of a trimmed line. Comments are dropped here, so
    // a later flush writes the file without them.
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const std::size_t close = line.find(']');
      // The name lies between '[' and the first ']'; with no ']' it runs to the line's end. A
      // repeated header reopens the existing section.
      const std::string name =
          Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      current = FindSection(name);
      if (!current) current = &AddSection(name);
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!current) continue;  // entries before any section are not reachable
    // A line without '=' is a key with an empty value.
    std::string key = Trim(eq == std::string::npos ? line : line.substr(0, eq));
    std::string value = eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1));
    if (key.empty()) continue;
    // For a key repeated in any case, the first one wins and later ones are ignored.
    if (current->index.emplace(Folded(key), current->entries.size()).second)
      current->entries.push_back({key, value});
  }
}

std::string TIniFile::Serialize() const {
  std::string out;
  for (const TSection& s : sections_) {
    out += '[' + s.name + "]\n";
    for (const TEntry& e : s.entries) out += e.key + '=' + e.value + '\n';
    out += '\n';
  }
  return out;
}

const TIniFile::TSection* TIniFile::FindSection(const std::string& name) const {
  const auto it = sectionIndex_.find(Folded(name));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

TIniFile::TSection* TIniFile::FindSection(const std::string& name) {
  const auto it = sectionIndex_.find(Folded(name));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

TIniFile::TSection& TIniFile::AddSection(const std::string& name) {
  // Callers check FindSection first; emplace would not replace an existing index entry.
  sectionIndex_.emplace(Folded(name), sections_.size());
  sections_.push_back({name, {}, {}});
  return sections_.back();
}

const TIniFile::TEntry* TIniFile::FindEntry(const std::string& section,
                                            const std::string& key) const {
  const TSection* s = FindSection(section);
  if (!s) return nullptr;
  const auto it = s->index.find(Folded(key));
  return it == s->index.end() ? nullptr : &s->entries[it->second];
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
  const TEntry* e = FindEntry(section, key);
  // The default is returned as given, without the length cap.
  if (!e) return def;
  return e->value.substr(0, kMaxString);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  const TEntry* e = FindEntry(section, key);
  int v = 0;
  // A value that is present but not an integer gives the default too.
  return (e && ParseInteger(e->value, v)) ? v : def;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  // Any non-zero integer is true; text such as "yes" is no integer, so it gives the default.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  // A line break in a value would become a new entry when the file is read back.
  std::string clean = value;
  std::replace(clean.begin(), clean.end(), '\n', ' ');
  std::replace(clean.begin(), clean.end(), '\r', ' ');
  clean = Trim(clean);
  TSection* s = FindSection(section);
  if (!s) s = &AddSection(Trim(section));
  const std::string name = Trim(key);
  // An existing entry keeps its key's first spelling; only its value changes.
  const auto [it, added] = s->index.emplace(Folded(name), s->entries.size());
  if (added)
    s->entries.push_back({name, clean});
  else
    s->entries[it->second].value = clean;
  Changed();
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
  std::vector<std::string> keys;
  if (const TSection* s = FindSection(section))
    for (const TEntry& e : s->entries) keys.push_back(e.key);
  return keys;
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const TSection& s : sections_) names.push_back(s.name);
  return names;
}

bool TIniFile::SectionExists(const std::string& section) const {
  return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  return FindEntry(section, key) != nullptr;
}

void TIniFile::EraseSection(const std::string& section) {
  const auto it = sectionIndex_.find(Folded(section));
  if (it == sectionIndex_.end()) return;
  // Erasing shifts the later positions, so the whole index is rebuilt rather than patched.
  sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(it->second));
  sectionIndex_.clear();
  for (std::size_t i = 0; i < sections_.size(); ++i)
    sectionIndex_.emplace(Folded(sections_[i].name), i);
  Changed();
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  TSection* s = FindSection(section);
  if (!s) return;
  const auto it = s->index.find(Folded(key));
  if (it == s->index.end()) return;
  // Same rebuild as in EraseSection, for the entries of one section.
  s->entries.erase(s->entries.begin() + static_cast<std::ptrdiff_t>(it->second));
  s->index.clear();
  for (std::size_t i = 0; i < s->entries.size(); ++i)
    s->index.emplace(Folded(s->entries[i].key), i);
  Changed();
}

void TIniFile::Changed() {
  dirty_ = true;
  // Inside a batch only dirty_ is set; the last TBatch to end does the flush.
  if (batchDepth_ == 0) Flush();
}

bool TIniFile::Flush() {
  // A memory-only file always succeeds.
  if (fileName_.empty()) {
    dirty_ = false;
    return true;
  }
  // Returns without touching lastError_, so the read failure stays reported and dirty_ stays set.
  if (unreadable_) return false;  // LastError() still says why the file was not read
  try {
    WriteFileAtomically(fileName_, Serialize());
    dirty_ = false;
    lastError_.clear();
    return true;
  } catch (const TFileError& e) {
    // dirty_ stays true, so the next write or the end of a batch tries again.
    lastError_ = e.what();
    return false;
  }
}
