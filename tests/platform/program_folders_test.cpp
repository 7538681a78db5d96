/*
 * Checks how the program-folder functions choose the data, settings, masks, pictures and
 * save-start folders and find a companion program. Each test builds its folder trees inside the
 * fixture's temporary folder. HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and PATH are set through
 * TEnvVar objects that live for one test or one loop pass, so results depend only on those trees.
 * Several tests also check which folders the call creates or leaves alone.
 */
#include "platform/program_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "../support/env_var.h"
#include "../support/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::TEnvVar;

namespace {

// Each case passes its own prefix, so one case's share/ folder can never make a later case look
// installed.
class ProgramFoldersTest : public testsupport::TTempDirTest {
 protected:
  // <dir>/<prefix>/bin, with <dir>/<prefix>/share/<app> when `installed`.
  std::string MakeProgramDir(const std::string& prefix, const char* installedApp) const {
    fs::create_directories(Path(prefix + "/bin"));
    // A null installedApp leaves share/ out, which is the build-tree layout.
    if (installedApp) fs::create_directories(Path(prefix + "/share/" + installedApp));
    // Returns the bin folder itself, since the functions under test take the program's folder; the
    // expected values show them finding share/ beside it, one level up.
    return Path(prefix + "/bin");
  }
};

TEST_F(ProgramFoldersTest, DataLiesBesideTheProgramUnlessInstalled) {
  struct Case {
    const char* what;
    const char* installedApp;  // the share/ folder that exists, if any
    std::string programSuffix;
    bool installed;
  } cases[] = {
      {"build tree", nullptr, "", false},
      {"installed", "dotweave", "", true},
      {"installed, folder given with a slash", "dotweave", "/", true},
      {"only the other program is installed", "maskwright", "", false},
  };
  for (const Case& c : cases) {
    // &c - cases is the case index, so case 2 builds p2/bin and p2/share/dotweave.
    const std::string prefix = std::string("p") + std::to_string(&c - cases);
    // The "/" suffix checks that p2/bin/ still leads up to p2/share, not to a folder inside bin.
    const std::string program = MakeProgramDir(prefix, c.installedApp) + c.programSuffix;
    // Only share/<app> for the app asked about counts: case 3 has share/maskwright and so is not
    // installed for dotweave.
    EXPECT_EQ(IsInstalledProgram(program, "dotweave"), c.installed) << c.what;
    // When not installed, the data folder is the program string as given, suffix included.
    EXPECT_EQ(DataFolder(program, "dotweave"),
              c.installed ? Path(prefix + "/share/dotweave") : program)
        << c.what;
  }
  // An empty program path is never taken as installed.
  EXPECT_FALSE(IsInstalledProgram("", "dotweave"));
}

// The bin folder is writable, yet the installed layout alone sends the settings to
// XDG_CONFIG_HOME/maskwright.
TEST_F(ProgramFoldersTest, InstalledProgramKeepsItsSettingsInTheConfigHome) {
  // Even a program folder that may be written (root's /usr/bin) gets no settings file.
  TEnvVar xdg("XDG_CONFIG_HOME", Path("config"));
  const std::string program = MakeProgramDir("usr", "maskwright");
  // Proves writability cannot be what decides here.
  ASSERT_EQ(access(program.c_str(), W_OK), 0);
  EXPECT_EQ(SettingsFolder(program, "maskwright"), Path("config/maskwright"));
  // The settings folder is created, not only named.
  EXPECT_TRUE(fs::is_directory(Path("config/maskwright")));
}

TEST_F(ProgramFoldersTest, WritableProgramFolderHoldsTheSettings) {
  TEnvVar xdg("XDG_CONFIG_HOME", Path("config"));
  // dir_ has no share/dotweave, so it is treated as a plain writable program folder and returned
  // unchanged.
  EXPECT_EQ(SettingsFolder(dir_.string(), "dotweave"), dir_.string());
  EXPECT_FALSE(fs::exists(Path("config"))) << "nothing created elsewhere";
}

TEST_F(ProgramFoldersTest, UnusableProgramFolderFallsBackToTheConfigHome) {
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
    // With std::nullopt the variable is unset for this pass; the empty and relative values must be
    // ignored in the same way.
    TEnvVar xdg("XDG_CONFIG_HOME", c.xdg);
    // A program folder that does not exist is unwritable even for root.
    EXPECT_EQ(SettingsFolder(Path("no/such/program"), "dotweave"), c.expected)
        << c.xdg.value_or("(unset)");
    // The fallback folder, whichever one it is, is created by the call.
    EXPECT_TRUE(fs::is_directory(c.expected)) << c.expected;
  }
}

TEST_F(ProgramFoldersTest, ReadOnlyProgramFolderFallsBackToTheConfigHome) {
  // The chmod below does not stop root from writing, so the fallback could not be shown.
  if (geteuid() == 0) GTEST_SKIP() << "root may write into a read-only folder";
  const std::string program = Path("program");
  fs::create_directory(program);
  chmod(program.c_str(), 0555);
  TEnvVar xdg("XDG_CONFIG_HOME", Path("config"));
  EXPECT_EQ(SettingsFolder(program, "maskwright"), Path("config/maskwright"));
  EXPECT_TRUE(fs::is_directory(Path("config/maskwright")));
  chmod(program.c_str(), 0755);
}

// The fallback is XDG_DATA_HOME/dotweave/Masks even though no app name is passed in.
TEST_F(ProgramFoldersTest, MasksGoToThePreferredFolderOnlyWhenItIsUsable) {
  TEnvVar xdg("XDG_DATA_HOME", Path("data"));
  const std::string own = Path("own");
  fs::create_directory(own);
  const std::string fallback = Path("data/dotweave/Masks");
  struct Case {
    std::string preferred;
    std::string expected;
  } cases[] = {
      {own, own},
      {"", fallback},
      {Path("no/such/folder"), fallback},
      {Path("own/file.png"), fallback},  // a file is not a folder
  };
  // The fourth case needs a real file at own/file.png, so that the refusal comes from it not being
  // a folder rather than from it being missing.
  std::FILE* file = std::fopen(Path("own/file.png").c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  for (const Case& c : cases) {
    EXPECT_EQ(UserMasksFolder(c.preferred), c.expected) << c.preferred;
    // Checked after every case: a missing preferred folder is never created.
    EXPECT_FALSE(fs::exists(Path("no/such/folder"))) << "never made on the user's behalf";
  }
  // The fallback was created by the calls that chose it.
  EXPECT_TRUE(fs::is_directory(fallback));
  if (geteuid() != 0) {
    chmod(own.c_str(), 0555);
    EXPECT_EQ(UserMasksFolder(own), fallback) << "read-only folder";
    chmod(own.c_str(), 0755);
  }
}

// The pictures folder as the desktop names it in user-dirs.dirs.
TEST_F(ProgramFoldersTest, PicturesFolderComesFromTheUserDirsFile) {
  // HOME is set so that "$HOME/..." values in the file can be checked against a known folder.
  TEnvVar home("HOME", Path("home"));
  TEnvVar config("XDG_CONFIG_HOME", Path("config"));
  // Created so the ofstream below can write user-dirs.dirs.
  fs::create_directories(Path("config"));
  const struct {
    const char* what;
    const char* file;  // nullptr: no user-dirs.dirs
    std::string expected;
  } cases[] = {
      {"no file", nullptr, ""},
      {"under home", "XDG_MUSIC_DIR=\"$HOME/Musik\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       Path("home/Bilder")},
      {"absolute, comment and blanks",
       "# written by xdg-user-dirs\n  XDG_PICTURES_DIR=\"/srv/pics\"  \n", "/srv/pics"},
      {"home itself means none", "XDG_PICTURES_DIR=\"$HOME/\"\n", ""},
      {"relative is not allowed", "XDG_PICTURES_DIR=\"Bilder\"\n", ""},
      {"not named", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", ""},
  };
  for (const auto& c : cases) {
    // Every pass writes or removes the file, so no case sees the one before it.
    if (c.file)
      std::ofstream(Path("config/user-dirs.dirs")) << c.file;
    else
      fs::remove(Path("config/user-dirs.dirs"));
    EXPECT_EQ(PicturesFolder(), c.expected) << c.what;
  }
}

// Save dialogs start where the user may write: the last folder, the pictures folder, home.
TEST_F(ProgramFoldersTest, SaveStartsInTheFirstWritableOfLastPicturesAndHome) {
  // The order is the last folder if writable, then the pictures folder, then HOME.
  TEnvVar home("HOME", Path("home"));
  TEnvVar config("XDG_CONFIG_HOME", Path("config"));
  for (const char* folder : {"home/Bilder", "config", "last", "samples"})
    fs::create_directories(Path(folder));
  std::ofstream(Path("config/user-dirs.dirs")) << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  // samples is read-only; unlike the settings test, its result below is expected for root as well.
  chmod(Path("samples").c_str(), 0555);
  EXPECT_EQ(SaveStartFolder(Path("last")), Path("last"));
  EXPECT_EQ(SaveStartFolder(""), Path("home/Bilder"));
  EXPECT_EQ(SaveStartFolder(Path("samples")), Path("home/Bilder")) << "read-only, also for root";
  // A last folder that does not exist is passed over like a read-only one.
  EXPECT_EQ(SaveStartFolder(Path("gone")), Path("home/Bilder"));
  fs::remove_all(Path("home/Bilder"));
  // With the pictures folder gone, HOME (which still exists as its parent) is the answer.
  EXPECT_EQ(SaveStartFolder(Path("samples")), Path("home"));
  chmod(Path("samples").c_str(), 0755);
}

TEST_F(ProgramFoldersTest, TheCompanionProgramIsFoundBesideThenInTheBuildTreeThenOnThePath) {
  // Writes a small shell script; with runnable false it gets only the owner's read bit.
  const auto program = [this](const std::string& path, bool runnable = true) {
    fs::create_directories(fs::path(Path(path)).parent_path());
    std::ofstream(Path(path)) << "#!/bin/sh\n";
    fs::permissions(Path(path), runnable ? fs::perms::owner_all : fs::perms::owner_read);
    return Path(path);
  };
  // bin stands for the calling program's folder, build/maskwright.
  const std::string bin = Path("build/maskwright");
  fs::create_directories(bin);
  const std::string onPath = program("path/Dotweave");
  program("other/Dotweave", false);                 // not runnable
  fs::create_directories(Path("folder/Dotweave"));  // a folder of that name
  // Of these entries only the last one holds a runnable file named Dotweave: "other" has a file
  // without the run bit, "folder" has a directory of that name, and the others are a relative and
  // an empty entry.
  const TEnvVar path("PATH",
                     "relative:" + Path("other") + ":" + Path("folder") + "::" + Path("path"));
  // Nothing lies beside bin or in build/dotweave yet, so PATH decides.
  EXPECT_EQ(FindCompanionProgram(bin, "dotweave", "Dotweave"), onPath);
  const std::string inBuildTree = program("build/dotweave/Dotweave");
  // build/dotweave/Dotweave, the folder named by the second argument beside bin, wins over PATH.
  EXPECT_EQ(FindCompanionProgram(bin, "dotweave", "Dotweave"), inBuildTree);
  const std::string beside = program("build/maskwright/Dotweave");
  // A program directly in bin wins over both.
  EXPECT_EQ(FindCompanionProgram(bin, "dotweave", "Dotweave"), beside);
  const TEnvVar none("PATH", std::nullopt);
  // With PATH unset, nothing named Nothing beside or near path/ gives an empty result.
  EXPECT_EQ(FindCompanionProgram(Path("path"), "dotweave", "Nothing"), "");
}

}  // namespace
