/*
 * Chooses the folder for settings and codec-state files and resolves the XDG config and data base
 * folders. Those fall back from an absolute environment value to the home folder, taken from HOME
 * or from the password database.
 */
#include "platform/settings_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path Home() {
  const char* home = std::getenv("HOME");
  if (!home || !home[0]) {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  return home ? fs::path(home) : fs::path();
}

std::string BaseFolder(const char* variable, const char* fallback) {
  const char* xdg = std::getenv(variable);
  if (xdg && xdg[0] == '/') return xdg;
  const fs::path home = Home();
  return home.empty() ? std::string() : (home / fallback).string();
}

}  // namespace

std::string ConfigHome() { return BaseFolder("XDG_CONFIG_HOME", ".config"); }

std::string DataHome() { return BaseFolder("XDG_DATA_HOME", ".local/share"); }

std::string SettingsFolder(const std::string& programDir, const std::string& appName) {
  // Any program folder that access reports writable is used, with no test for an installed layout.
  if (access(programDir.c_str(), W_OK) == 0) return programDir;
  const std::string configHome = ConfigHome();
  // With no config home, the unwritable program folder is still returned and a later save there
  // fails.
  if (configHome.empty()) return programDir;
  const fs::path folder = fs::path(configHome) / appName;
  // A folder that cannot be made shows up later as a failed save, with its reason.
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  return folder.string();
}
