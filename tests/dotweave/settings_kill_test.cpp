// A program killed in the middle of saving must leave the old settings file or the new one, never
// a part of either.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../support/temp_dir.h"
#include "dotweave/core/dotweave_settings.h"
#include "engine/core/stereo_settings.h"
#include "platform/ini_file.h"

namespace {

using SettingsKillTest = testsupport::TTempDirTest;

// Saves two different settings in turn until it is killed, telling the parent through `ready`
// (one byte) each time a save is about to begin.
[[noreturn]] void SaveForever(const std::string& path, int ready) {
  TIniFile ini(path);
  TStereoParams params;
  TWindowOptions window;
  TRecentFiles masks;
  TRecentFiles textures;
  for (int i = 0; i < 20; ++i) masks.Add("/masks/m" + std::to_string(i) + ".bmp");
  for (unsigned i = 0;; ++i) {
    params.DotNum = i % 2 ? 111 : 222;
    params.Colors = {255, 65280, i % 2 ? 16711680u : 16777215u};
    const char started = 's';
    if (write(ready, &started, 1) != 1) _exit(1);
    SaveSettings(ini, params, window, masks, textures);
  }
}

// Waits for `count` save starts of the child; false when it ended instead.
bool WaitForSaves(int ready, int count) {
  char byte;
  for (int i = 0; i < count; ++i)
    if (read(ready, &byte, 1) != 1) return false;
  return true;
}

// Each round kills the child right after a save began, a little later in the run each time, so
// the kill lands inside a save or between two; the first save has always finished by then.
TEST_F(SettingsKillTest, AKilledSaveLeavesACompleteFile) {
  const std::string path = Path("Dotweave.cfg");
  for (int round = 0; round < 25; ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      SaveForever(path, pipeFds[1]);
    }
    close(pipeFds[1]);
    const bool started = WaitForSaves(pipeFds[0], 2 + round % 5);
    if (round >= 5) usleep(static_cast<useconds_t>((round - 5) * 150));  // into the save
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeFds[0]);
    ASSERT_TRUE(started) << "the saving child ended by itself in round " << round;
    ASSERT_TRUE(std::filesystem::exists(path)) << "round " << round;
    const TIniFile ini(path);
    const int dotNum = ini.ReadInteger("Options", "DotNum", 0);
    EXPECT_TRUE(dotNum == 111 || dotNum == 222) << "round " << round;
    // The last key of "Options" and the sections written after it are all there.
    EXPECT_TRUE(ini.ValueExists("Options", "UseGradient")) << "round " << round;
    EXPECT_EQ(ini.ReadSection("Recent Masks").size(), 10u) << "round " << round;
    EXPECT_EQ(ini.ReadSection("Colors").size(), 3u) << "round " << round;
    EXPECT_EQ(ReadColorList(ini).size(), 3u) << "round " << round;
  }
}

}  // namespace
