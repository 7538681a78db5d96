/*
 * Checks where SettingsFolder puts the settings: in the program folder when that folder can be
 * written, and otherwise in XDG_CONFIG_HOME/<app>, or in HOME/.config/<app> when that variable is
 * not an absolute path. The folder it returns is also created.
 */
#include "platform/settings_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "../support/env_var.h"
#include "../support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using testsupport::TEnvVar;

class SettingsFolderTest : public testsupport::TTempDirTest {};

TEST_F(SettingsFolderTest, WritableProgramFolderHoldsTheSettings) {
  TEnvVar xdg("XDG_CONFIG_HOME", Path("config"));
  // The temporary folder is writable, so it is returned as is and XDG_CONFIG_HOME is never
  // touched.
  EXPECT_EQ(SettingsFolder(dir_.string(), "dotweave"), dir_.string());
  EXPECT_FALSE(fs::exists(Path("config"))) << "nothing created elsewhere";
}

TEST_F(SettingsFolderTest, UnusableProgramFolderFallsBackToTheConfigHome) {
  TEnvVar home("HOME", Path("home"));
  struct Case {
    std::optional<std::string> xdg;
    std::string expected;
  } cases[] = {
      {Path("config"), Path("config/dotweave")},
      {std::nullopt, Path("home/.config/dotweave")},
      {"", Path("home/.config/dotweave")},
      {"relative/config", Path("home/.config/dotweave")},  // only absolute paths count
  };
  for (const Case& c : cases) {
    // Unset, empty and relative values all lead to the HOME fallback.
    TEnvVar xdg("XDG_CONFIG_HOME", c.xdg);
    // A program folder that does not exist is unwritable even for root.
    EXPECT_EQ(SettingsFolder(Path("no/such/program"), "dotweave"), c.expected)
        << c.xdg.value_or("(unset)");
    EXPECT_TRUE(fs::is_directory(c.expected)) << c.expected;
  }
}

TEST_F(SettingsFolderTest, ReadOnlyProgramFolderFallsBackToTheConfigHome) {
  // Root can write into a 0555 folder, so the fallback could not be reached.
  if (geteuid() == 0) GTEST_SKIP() << "root may write into a read-only folder";
  const std::string program = Path("program");
  fs::create_directory(program);
  chmod(program.c_str(), 0555);
  TEnvVar xdg("XDG_CONFIG_HOME", Path("config"));
  EXPECT_EQ(SettingsFolder(program, "maskwright"), Path("config/maskwright"));
  EXPECT_TRUE(fs::is_directory(Path("config/maskwright")));
  chmod(program.c_str(), 0755);
}

}  // namespace
