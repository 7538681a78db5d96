/*
 * Tests a settings reader and writer on a file in a temporary folder. Reads give the caller's
 * default whenever the file, section or key is missing or the value does not parse, and section
 * and key names match without regard to case. Each write is checked through a fresh TIniFile on
 * the same path, so what counts is the file on disk, not the object's memory. A TBatch holds
 * writes back until it ends, and a failed replace keeps the old file while memory keeps the new
 * value.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "../support/temp_dir.h"
#include "platform/atomic_file.h"

namespace fs = std::filesystem;

namespace {

class IniFileTest : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    path_ = Path("Settings.cfg");
  }
  void Write(const std::string& text) { std::ofstream(path_) << text; }

  std::string path_;
};

TEST_F(IniFileTest, MissingFileGivesDefaults) {
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadInteger("Options", "Base", 88), 88);
  EXPECT_EQ(ini.ReadString("Options", "MaskFileName", ""), "");
  EXPECT_TRUE(ini.ReadBool("Options", "ToolBar", true));
  EXPECT_FALSE(fs::exists(path_)) << "reading must not create the file";
}

TEST_F(IniFileTest, IntegerParsing) {
  Write(
      "[Options]\nA=0x50\nB=0X1f\nC= 42 \nD=abc\nE=12abc\nF=-7\nG=\nH=99999999999\nI=0xFFFFFFFF\n");
  TIniFile ini(path_);
  // Worked cases with default 5: 0x50 gives 80 and 0X1f gives 31, spaces around 42 are allowed,
  // and abc, 12abc, an empty value and 99999999999 (too big for an int) all give 5. 0xFFFFFFFF
  // comes back as -1.
  struct Case {
    const char* key;
    int expected;
  } cases[] = {
      {"A", 80}, {"B", 31}, {"C", 42}, {"D", 5}, {"E", 5}, {"F", -7}, {"G", 5}, {"H", 5}, {"I", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.ReadInteger("Options", c.key, 5), c.expected) << c.key;
}

TEST_F(IniFileTest, NamesMatchWithoutRegardToCaseAndKeepOrder) {
  Write("[Colors]\n255=255\nabc=abc\n65280=65280\n[options]\nbase=90\n");
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadInteger("OPTIONS", "Base", 0), 90);
  // Keys come back in file order, not sorted: "255", then "abc", then "65280".
  EXPECT_EQ(ini.ReadSection("colors"), (std::vector<std::string>{"255", "abc", "65280"}));
  ini.WriteInteger("Options", "BASE", 92);
  TIniFile again(path_);
  EXPECT_EQ(again.ReadInteger("options", "base", 0), 92);
  // Writing "BASE" under "Options" updated the existing "base" in "options" rather than adding a
  // second section, and the section keeps the spelling it had in the file.
  EXPECT_EQ(again.ReadSections(), (std::vector<std::string>{"Colors", "options"}));
}

TEST_F(IniFileTest, StringsAreTrimmedAndCutAt1023) {
  Write("[S]\nshort =  hello world  \nlong=" + std::string(2000, 'x') + "\n");
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadString("S", "short", ""), "hello world");
  // A value of 2000 characters is read back as its first 1023.
  EXPECT_EQ(ini.ReadString("S", "long", "").size(), 1023u);
}

TEST_F(IniFileTest, EveryWriteReachesTheFileAtOnce) {
  TIniFile ini(path_);
  ini.WriteBool("Options", "Randm", true);
  EXPECT_TRUE(TIniFile(path_).ReadBool("Options", "Randm", false));
  ini.WriteString("Options", "MaskFileName", "/tmp/a b.bmp");
  EXPECT_EQ(TIniFile(path_).ReadString("Options", "MaskFileName", ""), "/tmp/a b.bmp");
  ini.EraseSection("Options");
  EXPECT_FALSE(TIniFile(path_).SectionExists("Options"));
}

TEST_F(IniFileTest, BatchWritesOnceAtTheEnd) {
  TIniFile ini(path_);
  {
    TIniFile::TBatch batch(ini);
    ini.WriteInteger("Options", "PWidth", 800);
    // Inside the batch nothing reaches the disk yet; the file appears only when the batch is
    // destroyed at the closing brace.
    EXPECT_FALSE(fs::exists(path_));
    ini.WriteInteger("Options", "PHeight", 600);
  }
  TIniFile again(path_);
  EXPECT_EQ(again.ReadInteger("Options", "PWidth", 0), 800);
  EXPECT_EQ(again.ReadInteger("Options", "PHeight", 0), 600);
}

TEST_F(IniFileTest, LineBreaksInValuesCannotInjectEntries) {
  TIniFile ini(path_);
  // The value holds line breaks, yet after rereading neither an [Evil] section nor Base=3 exists.
  ini.WriteString("Options", "MaskFileName", "a\n[Evil]\nBase=3");
  TIniFile again(path_);
  EXPECT_FALSE(again.SectionExists("Evil"));
  EXPECT_EQ(again.ReadInteger("Options", "Base", 88), 88);
}

TEST_F(IniFileTest, UnwritableFileKeepsOldContentAndReportsError) {
  // Files may not grow past a few bytes: the replace fails for every user, root included, while
  // the file itself can be read.
  const std::string path = Path("settings.cfg");
  std::ofstream(path) << "[Options]\nBase=90\n";
  TIniFile ini(path);
  ASSERT_EQ(ini.ReadInteger("Options", "Base", 0), 90);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldAction = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
  rlimit tiny = saved;
  tiny.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  // The new content is longer than the 4-byte limit, so this replace fails. The call must not
  // throw; the failure shows only in LastError.
  ini.WriteInteger("Options", "Base", 92);
  // The limit and signal action are restored before the checks, so the rereads and the second file
  // below are not cut short.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldAction);
  EXPECT_FALSE(ini.LastError().empty());
  EXPECT_EQ(ini.ReadInteger("Options", "Base", 0), 92) << "memory keeps the value";
  EXPECT_EQ(TIniFile(path).ReadInteger("Options", "Base", 0), 90) << "the file keeps the old one";

  // Under normal limits, a successful write leaves LastError empty.
  TIniFile ok(path_);
  ok.WriteInteger("Options", "Base", 94);
  EXPECT_TRUE(ok.LastError().empty());
  EXPECT_EQ(TIniFile(path_).ReadInteger("Options", "Base", 0), 94);
}

TEST_F(IniFileTest, NoTemporaryFilesAreLeftBehind) {
  TIniFile ini(path_);
  for (int i = 0; i < 5; ++i) ini.WriteInteger("Options", "Blur", i);
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
  // After five writes the folder holds exactly one entry, the settings file itself, so no
  // temporary file is left beside it.
  EXPECT_EQ(files, 1);
}

}  // namespace
