#pragma once
// A recent-file list as the programs' menus show it: full paths, newest first, at most `capacity`
// (ten unless told). Adding a path that is already listed (compared without regard to case) moves
// it to the top; a new path goes to the top and pushes the last one out; an empty path is
// ignored. Stored as "Item_0" (newest), "Item_1", ...
#include <string>
#include <vector>

#include "platform/ini_file.h"

class TRecentFiles {
 public:
  static constexpr int kCapacity = 10;
  explicit TRecentFiles(int capacity = kCapacity) : capacity_(capacity) {}

  void Add(const std::string& path);
  const std::vector<std::string>& Items() const { return items_; }
  void Clear() { items_.clear(); }

  // Reads Item_0 .. Item_<capacity - 1> of `section`; empty values and repeats are skipped.
  void Load(const TIniFile& ini, const std::string& section);
  // Erases `section` and writes the list from Item_0 on.
  void Save(TIniFile& ini, const std::string& section) const;

  // The menu caption of an entry: the file name without its folder.
  static std::string Caption(const std::string& path);

 private:
  int capacity_;
  std::vector<std::string> items_;
};
