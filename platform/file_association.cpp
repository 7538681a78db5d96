/*
 * Edits INI-style texts line by line and uses those edits to read, make and remove a MIME type's
 * default application in mimeapps.list and the Exec line of that desktop entry. ReadClass takes
 * the first entry of the default, and UserEntry places the entry under DataHome/applications. Read
 * and write failures become false and then silent returns. MakeAssociation writes the default
 * first and the entry second; when the user has no copy of the entry it copies a system one or
 * makes a new, hidden one.
 */
#include "platform/file_association.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/errors.h"

namespace fs = std::filesystem;

namespace {

const char kDefaults[] = "Default Applications";
const char kDesktopEntry[] = "Desktop Entry";

// Carriage returns are trimmed too, so files with CRLF line ends parse like the others.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

bool IsGroup(const std::string& line, std::string* name = nullptr) {
  const std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  if (name) *name = t.substr(1, t.size() - 2);
  return true;
}

// The line index of `key` in `group`, or -1; `end` becomes the index after the group's last
// entry (-1 when the group is missing).
int FindLine(const std::vector<std::string>& lines, const std::string& group,
             const std::string& key, int& end) {
  // end follows the last non-blank line of the group, so a new key goes after the group's entries
  // and before any blank lines that separate it from the next group: in "[A]", "x=1", "", "[B]",
  // group A gives end 2.
  end = -1;
  bool inside = false;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    std::string name;
    if (IsGroup(lines[i], &name)) {
      // A group that appears again becomes current again, and end restarts at its header; the
      // first matching key in any of its copies is returned.
      inside = name == group;
      if (inside) end = i + 1;
      continue;
    }
    if (!inside) continue;
    if (!Trim(lines[i]).empty()) end = i + 1;
    const auto eq = lines[i].find('=');
    // The key is compared after trimming, so "Exec = x" matches "Exec".
    if (eq != std::string::npos && Trim(lines[i].substr(0, eq)) == key) return i;
  }
  return -1;
}

std::string LowerAscii(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(c < 0x80 ? std::tolower(c) : c); });
  return s;
}

bool ReadFile(const fs::path& path, std::string& text) {
  try {
    // Only TFileError becomes false; any other exception propagates.
    text = ReadWholeFile(path.string());
    return true;
  } catch (const TFileError&) {
    return false;
  }
}

bool WriteFile(const fs::path& path, const std::string& text) {
  try {
    std::error_code ec;
    // A failure here is ignored through ec; the write that follows then fails and returns false.
    fs::create_directories(path.parent_path(), ec);
    WriteFileAtomically(path.string(), text);
    return true;
  } catch (const TFileError&) {
    return false;
  }
}

fs::path MimeAppsList(const TAssociation& a) { return fs::path(a.ConfigHome) / "mimeapps.list"; }
fs::path UserEntry(const TAssociation& a, const std::string& cls) {
  return fs::path(a.DataHome) / "applications" / cls;
}

// The class: the first desktop entry of the type's default; false when there is none to read.
bool ReadClass(const TAssociation& a, std::string& cls) {
  std::string text, value;
  if (!ReadFile(MimeAppsList(a), text) || !ReadEntry(text, kDefaults, a.MimeType, value))
    return false;
  // A default of "a.desktop;b.desktop;" gives "a.desktop"; without a ';', find returns npos and
  // the whole value is taken.
  cls = Trim(value.substr(0, value.find(';')));
  return true;
}

// The class's open command as the test and the removal read it.
bool ReadCommand(const TAssociation& a, std::string& cls, std::string& command) {
  std::string text;
  // A class containing '/' is refused, so the entry path stays directly inside applications/.
  if (!ReadClass(a, cls) || cls.empty() || cls.find('/') != std::string::npos) return false;
  return ReadFile(UserEntry(a, cls), text) && ReadEntry(text, kDesktopEntry, "Exec", command);
}

std::string ProgramFileName(const std::string& programPath) {
  return LowerAscii(fs::path(programPath).filename().string());
}

// An entry of the class from the system's data folders, to be copied before it is changed.
std::string SystemEntry(const std::string& cls) {
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  // When XDG_DATA_DIRS is unset or empty, the freedesktop default list is used; the first folder
  // with a readable entry wins, and none gives an empty string.
  std::istringstream list(dirs && dirs[0] ? dirs : "/usr/local/share:/usr/share");
  std::string text;
  for (std::string dir; std::getline(list, dir, ':');)
    if (!dir.empty() && ReadFile(fs::path(dir) / "applications" / cls, text)) return text;
  return {};
}

std::string NewEntry(const TAssociation& a) {
  return "[Desktop Entry]\nType=Application\nName=" + a.AppName + "\nMimeType=" + a.MimeType +
         ";\nNoDisplay=true\n";
}

}  // namespace

bool ReadEntry(const std::string& text, const std::string& group, const std::string& key,
               std::string& value) {
  const std::vector<std::string> lines = Lines(text);
  int end = 0;
  const int at = FindLine(lines, group, key, end);
  if (at < 0) return false;
  value = Trim(lines[at].substr(lines[at].find('=') + 1));
  return true;
}

std::string SetEntry(const std::string& text, const std::string& group, const std::string& key,
                     const std::string& value) {
  std::vector<std::string> lines = Lines(text);
  int end = 0;
  const int at = FindLine(lines, group, key, end);
  const std::string line = key + "=" + value;
  // Three cases: replace the existing line, insert after the group's last entry, or append the
  // group with the key at the end, separated from non-blank text by a blank line.
  if (at >= 0) {
    lines[at] = line;
  } else if (end >= 0) {
    lines.insert(lines.begin() + end, line);
  } else {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
    lines.push_back("[" + group + "]");
    lines.push_back(line);
  }
  return Joined(lines);
}

std::string DeleteEntry(const std::string& text, const std::string& group, const std::string& key) {
  std::vector<std::string> lines = Lines(text);
  int end = 0;
  const int at = FindLine(lines, group, key, end);
  // A missing key returns the text untouched; otherwise Joined ends every line with '\n'.
  if (at < 0) return text;
  lines.erase(lines.begin() + at);
  return Joined(lines);
}

// A path such as /x/$p becomes "/x/\$p" %f after quoting and "/x/\\$p" %f as the stored value.
std::string OpenCommand(const std::string& programPath) {
  // Inside double quotes of an Exec line these four need a backslash; '%' is doubled.
  std::string quoted = "\"";
  for (char c : programPath) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += "\" %f";
  // The value is a string of a desktop entry, where a backslash is written twice.
  std::string value;
  for (char c : quoted) value += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return value;
}

bool IsAssociated(const TAssociation& a, const std::string& programPath) {
  std::string cls, command;
  if (!ReadCommand(a, cls, command)) return false;
  // A plain substring search of the lowered command for the lowered file name.
  return LowerAscii(command).find(ProgramFileName(programPath)) != std::string::npos;
}

void MakeAssociation(const TAssociation& a, const std::string& programPath) {
  std::string list;
  const bool listed = ReadFile(MimeAppsList(a), list);
  std::string cls;
  // A list that exists but has no default for this type counts as no class, like a missing list.
  if (listed && !ReadClass(a, cls)) cls.clear();
  if (cls.empty()) {
    cls = a.DefaultClass;
    // SetEntry on an empty text creates the group; if the list cannot be written, the entry is not
    // touched either.
    if (!WriteFile(MimeAppsList(a), SetEntry(list, kDefaults, a.MimeType, cls + ";"))) return;
  }
  if (cls.find('/') != std::string::npos) return;
  std::string entry;
  // Lookup order: the user's own entry, then a system copy, then a new entry.
  if (!ReadFile(UserEntry(a, cls), entry)) entry = SystemEntry(cls);
  if (entry.empty()) entry = NewEntry(a);
  WriteFile(UserEntry(a, cls), SetEntry(entry, kDesktopEntry, "Exec", OpenCommand(programPath)));
}

void RemoveAssociation(const TAssociation& a, const std::string& programPath) {
  std::string cls, command, entry;
  if (!ReadCommand(a, cls, command)) return;
  if (LowerAscii(command).find(ProgramFileName(programPath)) == std::string::npos) return;
  // Only the Exec line goes; the default in mimeapps.list stays.
  if (ReadFile(UserEntry(a, cls), entry))
    WriteFile(UserEntry(a, cls), DeleteEntry(entry, kDesktopEntry, "Exec"));
}
