/*
 * Works out where a program reads its data, keeps its settings and user masks, starts save dialogs
 * and finds a companion program. It draws on the program folder, the XDG variables, the home
 * folder and user-dirs.dirs. A program counts as installed only when the share folder derived from
 * the program folder exists, and DataFolder and SettingsFolder both branch on that test. Lookups
 * fall back in a fixed order and give an empty string when every choice fails.
 */
#include "platform/program_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

// Set by the build from the install layout (GNUInstallDirs): bin/ to share/ is "../share".
#ifndef DW_DATA_FROM_BIN
#define DW_DATA_FROM_BIN "../share"
#endif

namespace {

fs::path Home() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset, so the password database is asked instead; with neither, the
  // result is an empty path.
  if (!home || !home[0]) {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  return home ? fs::path(home) : fs::path();
}

std::string BaseFolder(const char* variable, const char* fallback) {
  const char* xdg = std::getenv(variable);
  // Only an absolute value is taken; a relative or empty one falls through to home plus the
  // fallback, e.g. /home/u/.config.
  if (xdg && xdg[0] == '/') return xdg;
  const fs::path home = Home();
  return home.empty() ? std::string() : (home / fallback).string();
}

fs::path InstalledDataFolder(const std::string& programDir, const std::string& appName) {
  // With the default "../share", programDir /usr/bin and appName "dotweave" give
  // /usr/bin/../share/dotweave, normalized to /usr/share/dotweave; normalizing is lexical and
  // follows no symlinks.
  return (fs::path(programDir) / DW_DATA_FROM_BIN / appName).lexically_normal();
}

}  // namespace

std::string ConfigHome() { return BaseFolder("XDG_CONFIG_HOME", ".config"); }

std::string DataHome() { return BaseFolder("XDG_DATA_HOME", ".local/share"); }

bool IsInstalledProgram(const std::string& programDir, const std::string& appName) {
  std::error_code ignored;
  // An empty programDir would resolve against the working folder, so it never counts as installed.
  return !programDir.empty() && fs::is_directory(InstalledDataFolder(programDir, appName), ignored);
}

std::string DataFolder(const std::string& programDir, const std::string& appName) {
  if (IsInstalledProgram(programDir, appName))
    return InstalledDataFolder(programDir, appName).string();
  return programDir;
}

std::string SettingsFolder(const std::string& programDir, const std::string& appName) {
  const bool installed = IsInstalledProgram(programDir, appName);
  // An installed program skips this test, so it never writes beside itself even when that folder
  // is writable.
  if (!installed && access(programDir.c_str(), W_OK) == 0) return programDir;
  const std::string configHome = ConfigHome();
  // Without a config home the program folder is returned even when it is not writable.
  if (configHome.empty()) return programDir;
  const fs::path folder = fs::path(configHome) / appName;
  // A folder that cannot be made shows up later as a failed save, with its reason.
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  return folder.string();
}

bool WritableFolder(const std::string& folder) {
  struct stat st {};
  if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // access alone lets root write almost anywhere; the mode test also rejects a folder with no
  // write bit at all, e.g. mode 0555.
  return access(folder.c_str(), W_OK) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// A line of user-dirs.dirs: XDG_PICTURES_DIR="$HOME/Pictures"; "$HOME/" alone means no folder.
std::string PicturesFolder() {
  const std::string config = ConfigHome();
  if (config.empty()) return {};
  std::ifstream in(fs::path(config) / "user-dirs.dirs");
  const std::string key = "XDG_PICTURES_DIR=";
  std::string line, value;
  // Every matching line overwrites value, so the last XDG_PICTURES_DIR in the file wins; a missing
  // file yields no lines and an empty value.
  while (std::getline(in, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    value = line.substr(start + key.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
      value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
  }
  const std::string home = "$HOME";
  if (value.compare(0, home.size(), home) == 0) {
    const std::string rest = value.substr(home.size());
    // "$HOME/Pictures" gives rest "/Pictures" and so home/Pictures; "$HOME", "$HOME/", "$HOME//"
    // and "$HOMEx" all give empty.
    if (rest.empty() || rest[0] != '/' || rest.find_first_not_of('/') == std::string::npos ||
        Home().empty())
      return {};
    // Leading slashes are stripped so that the / operator appends to home instead of replacing it
    // with an absolute path.
    return (Home() / rest.substr(rest.find_first_not_of('/'))).string();
  }
  return !value.empty() && value.front() == '/' ? value : std::string();
}

std::string SaveStartFolder(const std::string& lastSaved) {
  // PicturesFolder and Home are evaluated when the list is built, even when lastSaved already
  // qualifies.
  for (const std::string& folder : {lastSaved, PicturesFolder(), Home().string()})
    if (WritableFolder(folder)) return folder;
  return {};
}

std::string UserMasksFolder(const std::string& preferred) {
  std::error_code ignored;
  if (WritableFolder(preferred)) return preferred;
  const std::string dataHome = DataHome();
  if (dataHome.empty()) return {};
  const fs::path folder = fs::path(dataHome) / "dotweave" / "Masks";
  // create_directories returns false for a folder that already exists, so that case is accepted
  // through is_directory.
  if (!fs::create_directories(folder, ignored) && !fs::is_directory(folder, ignored)) return {};
  return folder.string();
}

namespace {

bool Runnable(const fs::path& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindCompanionProgram(const std::string& programDir, const std::string& buildFolder,
                                 const std::string& name) {
  const fs::path here(programDir);
  // With programDir /p/build/bin and buildFolder "tools", this tries /p/build/bin/name, then
  // /p/build/tools/name.
  for (const fs::path& candidate : {here / name, here.parent_path() / buildFolder / name})
    if (Runnable(candidate)) return candidate.lexically_normal().string();
  const char* searchPath = std::getenv("PATH");
  std::string_view rest = searchPath ? searchPath : "";
  while (!rest.empty()) {
    // When no colon is left, min turns npos into the size, so the whole rest becomes the last
    // entry.
    const std::size_t colon = std::min(rest.find(':'), rest.size());
    const std::string_view folder = rest.substr(0, colon);
    // Capping colon + 1 at the size lets the last entry empty rest without running past its end.
    rest.remove_prefix(std::min(colon + 1, rest.size()));
    // Empty and relative entries mean the working folder, no place to pick a program from.
    if (fs::path(folder).is_absolute() && Runnable(fs::path(folder) / name))
      return (fs::path(folder) / name).string();
  }
  return {};
}
