/*
 * Tests how the main window's settings round-trip through the Dotweave.cfg INI file: defaults on
 * first start, the exact text of a fresh save, loading rules that correct values, the colour list,
 * keys in any order or case, CRLF and comments, sections of other writers, a save that fails, and
 * the clearing of file names that no longer exist. Load reads the stereo parameters, the window
 * options and the two recent-file lists from one TIniFile and then blanks absent paths; Save
 * writes all four parts back through the same object, so each test loads, changes and saves one
 * TIniFile in that order.
 */
#include "dotweave/core/dotweave_settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "engine/core/stereo_settings.h"
#include "platform/atomic_file.h"

namespace fs = std::filesystem;

namespace {

// Everything the main window keeps of "Dotweave.cfg", loaded the way it loads it.
struct TSettings {
  TStereoParams params;
  TWindowOptions window;
  TRecentFiles masks;
  TRecentFiles textures;
};

// ClearMissingFiles runs after the file names have been read, so a mask or texture removed since
// the last save comes back empty.
TSettings Load(const TIniFile& ini, const std::string& programDir) {
  TSettings s;
  LoadStereoParams(ini, s.params);
  s.window = LoadWindowOptions(ini, programDir);
  s.masks.Load(ini, kRecentMasksSection);
  s.textures.Load(ini, kRecentTexturesSection);
  ClearMissingFiles(s.params);
  return s;
}

// Returns false when the write fails; the reason is then in ini.LastError().
bool Save(TIniFile& ini, const TSettings& s) {
  return SaveSettings(ini, s.params, s.window, s.masks, s.textures);
}

// The key=value lines of one section, as stored.
std::vector<std::string> Entries(const TIniFile& ini, const std::string& section) {
  // ReadSection gives the keys in their stored order, so comparing these lists checks order and
  // repeated keys as well as values.
  std::vector<std::string> lines;
  for (const std::string& key : ini.ReadSection(section))
    lines.push_back(key + "=" + ini.ReadString(section, key, ""));
  return lines;
}

// Every test works in its own temporary folder: CfgPath is the settings file inside it, and
// ProgramDir passes that folder as the program's location, so the default Masks and Textures
// folders resolve under it.
class DotweaveSettingsTest : public testsupport::TTempDirTest {
 protected:
  std::string CfgPath() const { return Path("Dotweave.cfg"); }
  // Raw text, written before a TIniFile is opened on the path.
  void WriteCfg(const std::string& text) const { WriteFileAtomically(CfgPath(), text); }
  std::string ProgramDir() const { return dir_.string(); }
};

// With no file, every value falls back to its default and the media folders are Masks and Textures
// under the program folder. A trailing slash on the program folder gives the same MaskDir, and
// loading alone must leave no file behind.
TEST_F(DotweaveSettingsTest, FirstStartWithoutFileUsesTheDefaults) {
  TIniFile ini(CfgPath());
  const TSettings s = Load(ini, ProgramDir());
  EXPECT_EQ(s.params.PWidth, 640);
  EXPECT_EQ(s.params.PHeight, 480);
  EXPECT_EQ(s.params.BitRate, 24);
  EXPECT_EQ(s.params.Base, 88);
  EXPECT_FALSE(s.params.Randm);
  EXPECT_EQ(s.params.Colors, std::vector<TColor>{16777215});
  EXPECT_TRUE(s.window.ToolBar);
  EXPECT_TRUE(s.window.StatusBar);
  EXPECT_TRUE(s.window.Showhints);
  EXPECT_TRUE(s.window.UseDirectXmode);
  EXPECT_TRUE(s.window.ShowWizard);
  EXPECT_EQ(s.window.language, "English");
  EXPECT_EQ(s.window.MaskDir, Path("Masks"));
  EXPECT_EQ(s.window.FonDir, Path("Textures"));
  EXPECT_EQ(s.window.SaveDir, "");
  EXPECT_TRUE(s.masks.Items().empty());
  EXPECT_FALSE(fs::exists(CfgPath())) << "loading alone creates no file";
  EXPECT_EQ(LoadWindowOptions(ini, ProgramDir() + "/").MaskDir, Path("Masks"));
}

// When the program folder is usr/bin and usr/share/dotweave exists beside it, the sample folders
// come from there rather than from the program folder.
TEST_F(DotweaveSettingsTest, InstalledProgramStartsInTheSharedSamples) {
  fs::create_directories(Path("usr/bin"));
  fs::create_directories(Path("usr/share/dotweave"));
  const TWindowOptions window = LoadWindowOptions(TIniFile(CfgPath()), Path("usr/bin"));
  EXPECT_EQ(window.MaskDir, Path("usr/share/dotweave/Masks"));
  EXPECT_EQ(window.FonDir, Path("usr/share/dotweave/Textures"));
}

// The program folder /prog gives the MaskDir and FonDir seen in the text. Keys appear in a fixed
// order, each section ends with a blank line, and each colour is stored as both key and value, so
// a change to the key order or to any default changes this string.
TEST_F(DotweaveSettingsTest, FreshSaveWritesEveryKeyInItsOrder) {
  TIniFile ini(CfgPath());
  TSettings s = Load(ini, "/prog");
  s.masks.Add("/m/sphere.bmp");
  s.textures.Add("/t/waves.bmp");
  ASSERT_TRUE(Save(ini, s)) << ini.LastError();
  EXPECT_EQ(ReadWholeFile(CfgPath()),
            "[Options]\nPerSent=95\nResolution=0\nPWidth=640\nPHeight=480\nStretchMode=0\n"
            "CustomRez=0\nJpegQual=80\nBitRate=24\nDDepth=30\nBlur=0\nRandm=0\nAutoBase=1\n"
            "Base=88\nToolBar=1\nStatusBar=1\nMaskDir=/prog/Masks\nFonDir=/prog/Textures\n"
            "SaveDir=\nAlgorithm=2\nUseDirectXmode=1\nOversampling=2\nDotNum=240\n"
            "RenderDirection=1\nShowWizard=1\nMaskFileName=\nFonFileName=\nShowhints=1\n"
            "language=English\nUseGradient=1\nGuideDots=0\nOutputKind=0\nPairLayout=cross\n"
            "PairStrength=0\n\n"
            "[Recent Masks]\nItem_0=/m/sphere.bmp\n\n"
            "[Recent Textures]\nItem_0=/t/waves.bmp\n\n"
            "[Colors]\n16777215=16777215\n\n");
}

// Loading rules whose result is both the value in use and the value saved.
TEST_F(DotweaveSettingsTest, LoadedValuesAreTheOnesInUseAndSaved) {
  // field points to an int member of TStereoParams, so one table checks different fields. Base=89
  // loads as 90; with CustomRez=0, Resolution=2 overrides PWidth=700 and gives 1024 by 768;
  // JpegQual written in hex or as a word falls back to 80. The corrected value must be both in
  // memory and in the saved file.
  struct Case {
    const char* text;
    int TStereoParams::*field;
    const char* key;
    int value;
  } cases[] = {
      {"[Options]\nBase=89\n", &TStereoParams::Base, "Base", 90},
      {"[Options]\nCustomRez=0\nResolution=2\nPWidth=700\n", &TStereoParams::PWidth, "PWidth",
       1024},
      {"[Options]\nCustomRez=0\nResolution=2\nPWidth=700\n", &TStereoParams::PHeight, "PHeight",
       768},
      {"[Options]\nJpegQual=0x50\n", &TStereoParams::JpegQual, "JpegQual", 80},
      {"[Options]\nJpegQual=good\n", &TStereoParams::JpegQual, "JpegQual", 80},
  };
  // Each case overwrites the file and opens a new TIniFile, so nothing carries over from the case
  // before.
  for (const Case& c : cases) {
    WriteCfg(c.text);
    TIniFile ini(CfgPath());
    const TSettings s = Load(ini, ProgramDir());
    EXPECT_EQ(s.params.*c.field, c.value) << c.text;
    ASSERT_TRUE(Save(ini, s));
    EXPECT_EQ(TIniFile(CfgPath()).ReadString("Options", c.key, ""), std::to_string(c.value))
        << c.text;
  }
}

TEST_F(DotweaveSettingsTest, ColourListLoadsIntegersAndSavesEachColourOnce) {
  // A key that is not an integer is dropped, a repeated key is kept once, and when only the value
  // is junk the key gives the colour, which is then saved back as key=key.
  struct Case {
    const char* text;
    std::vector<TColor> inUse;
    std::vector<std::string> saved;
  } cases[] = {
      {"[Colors]\n255=255\nabc=abc\n65280=65280\n", {255, 65280}, {"255=255", "65280=65280"}},
      {"[Colors]\n255=255\n65280=65280\n255=255\n", {255, 65280}, {"255=255", "65280=65280"}},
      {"[Colors]\n8388608=junk\n", {8388608}, {"8388608=8388608"}},
  };
  for (const Case& c : cases) {
    WriteCfg(c.text);
    TIniFile ini(CfgPath());
    const TSettings s = Load(ini, ProgramDir());
    EXPECT_EQ(s.params.Colors, c.inUse) << c.text;
    ASSERT_TRUE(Save(ini, s));
    EXPECT_EQ(Entries(TIniFile(CfgPath()), "Colors"), c.saved) << c.text;
  }
}

// A colour repeated in memory is saved once at its first place, so 255 stays ahead of 65280, and
// the reloaded list has three entries.
TEST_F(DotweaveSettingsTest, ColourListedTwiceInMemoryIsSavedOnce) {
  TIniFile ini(CfgPath());
  TSettings s = Load(ini, ProgramDir());
  s.params.Colors = {255, 65280, 255, 16711680};
  ASSERT_TRUE(Save(ini, s));
  const TIniFile again(CfgPath());
  EXPECT_EQ(Entries(again, "Colors"),
            (std::vector<std::string>{"255=255", "65280=65280", "16711680=16711680"}));
  EXPECT_EQ(Load(again, ProgramDir()).params.Colors, (std::vector<TColor>{255, 65280, 16711680}));
}

// Every key with a value other than its default, so that a key lost on the way shows.
TSettings NonDefaultSettings(const std::string& mask, const std::string& texture) {
  TSettings s;
  TStereoParams& p = s.params;
  p.PWidth = 1200;
  p.PHeight = 900;
  p.Resolution = 1;
  p.CustomRez = true;
  p.PerSent = 70;
  p.DDepth = 55;
  p.BitRate = 8;
  p.Oversampling = 4;
  p.JpegQual = 65;
  p.Blur = 3;
  p.Algorithm = 1;
  p.StretchMode = 4;
  p.Randm = true;
  p.DotNum = 500;
  p.UseGradient = false;
  p.Base = 120;
  p.AutoBase = false;
  p.RenderDirection = -1;
  p.Colors = {255, 8388608};
  p.MaskFileName = mask;
  p.FonFileName = texture;
  // The folders and the language differ from the first-start defaults, and every flag in this list
  // is false where the first start shows true.
  s.window = {"/masks dir", "/textures", "/saved", false, false, false, false, false, "Deutsch"};
  // b is added before a, so a reloaded list in the wrong order fails the comparison.
  s.masks.Add("/m/b.bmp");
  s.masks.Add("/m/a.bmp");
  s.textures.Add("/t/c.jpg");
  return s;
}

TEST_F(DotweaveSettingsTest, LoadSaveLoadKeepsEverySetting) {
  // Both files must exist, because Load runs ClearMissingFiles and would otherwise blank the two
  // names.
  WriteFileAtomically(Path("mask.bmp"), std::string("x"));
  WriteFileAtomically(Path("texture.jpg"), std::string("x"));
  const TSettings original = NonDefaultSettings(Path("mask.bmp"), Path("texture.jpg"));
  // Keeps the test from passing trivially with every value at its default.
  ASSERT_NE(original.params, TStereoParams());
  {
    TIniFile ini(CfgPath());
    ASSERT_TRUE(Save(ini, original));
  }
  // The first text comes from saving an object that never loaded, the second from one that loaded
  // it, and the two must match byte for byte.
  const std::string firstText = ReadWholeFile(CfgPath());
  TIniFile ini(CfgPath());
  const TSettings loaded = Load(ini, ProgramDir());
  EXPECT_EQ(loaded.params, original.params);
  EXPECT_EQ(loaded.window, original.window);
  EXPECT_EQ(loaded.masks.Items(), original.masks.Items());
  EXPECT_EQ(loaded.textures.Items(), original.textures.Items());
  ASSERT_TRUE(Save(ini, loaded));
  EXPECT_EQ(ReadWholeFile(CfgPath()), firstText);
}

// Section and key names match whatever their case and order, and MaskDir from the file is taken as
// written.
TEST_F(DotweaveSettingsTest, KeysInAnotherOrderAndCaseKeepWorking) {
  WriteCfg(
      "[colors]\n65280=65280\n[OPTIONS]\nusegradient=0\nlanguage=Francais\nSHOWWIZARD=0\n"
      "base=100\ncustomrez=1\npheight=500\npwidth=900\nrandm=1\nMaskDir=/here\n");
  TIniFile ini(CfgPath());
  TSettings s = Load(ini, ProgramDir());
  EXPECT_FALSE(s.params.UseGradient);
  EXPECT_EQ(s.params.Base, 100);
  EXPECT_EQ(s.params.PWidth, 900);
  EXPECT_EQ(s.params.PHeight, 500);
  EXPECT_TRUE(s.params.Randm);
  EXPECT_EQ(s.params.Colors, std::vector<TColor>{65280});
  EXPECT_FALSE(s.window.ShowWizard);
  EXPECT_EQ(s.window.language, "Francais");
  EXPECT_EQ(s.window.MaskDir, "/here");

  s.params.Base = 102;
  ASSERT_TRUE(Save(ini, s));
  const TIniFile again(CfgPath());
  // A fresh save has 33 keys in [Options]; keys found in another case are updated where they stand
  // rather than added again under their usual spelling.
  EXPECT_EQ(again.ReadSection("Options").size(), 33u) << "keys updated in place, none twice";
  const TSettings reloaded = Load(again, ProgramDir());
  EXPECT_EQ(reloaded.params, s.params);
  EXPECT_EQ(reloaded.window, s.window);
}

// A file edited on another system: CRLF line ends and ";" comments between the entries.
TEST_F(DotweaveSettingsTest, CrlfLinesAndCommentsLoadLikeAnyOther) {
  // Lines starting with ";" are skipped, so DotNum=999 and 255=255 have no effect, while the CR
  // and the trailing space after /masks are trimmed from the values.
  WriteCfg(
      "; made by hand\r\n[Options]\r\n; the period\r\nBase=100\r\nRandm=1\r\n"
      "MaskDir=/masks \r\n;DotNum=999\r\nDotNum=300\r\n\r\n[Colors]\r\n65280=65280\r\n"
      "; 255=255\r\n[Recent Masks]\r\nItem_0=/m/a.bmp\r\n");
  TIniFile ini(CfgPath());
  TSettings s = Load(ini, ProgramDir());
  EXPECT_EQ(s.params.Base, 100);
  EXPECT_TRUE(s.params.Randm);
  EXPECT_EQ(s.params.DotNum, 300);
  EXPECT_EQ(s.window.MaskDir, "/masks");
  EXPECT_EQ(s.params.Colors, std::vector<TColor>{65280});
  EXPECT_EQ(s.masks.Items(), std::vector<std::string>{"/m/a.bmp"});
  ASSERT_TRUE(Save(ini, s));
  const TSettings reloaded = Load(TIniFile(CfgPath()), ProgramDir());
  EXPECT_EQ(reloaded.params, s.params);
  EXPECT_EQ(reloaded.masks.Items(), s.masks.Items());
}

TEST_F(DotweaveSettingsTest, SectionsOfOtherWritersSurviveASave) {
  // Sections that the settings code does not own; a save must leave their keys and values exactly
  // as they were.
  const char* others[] = {"Blending", "Video", "window", "Print"};
  WriteCfg(
      "[Blending]\nVolume=70\nColor=8388608\n[Options]\nBase=90\n[Video]\nfccHandler=0x31564646\n"
      "OpenDir=/v\n[window]\nFlags=0\nNormPos=1,2,3,4\n[Print]\nOrientation=1\n");
  TIniFile ini(CfgPath());
  std::vector<std::vector<std::string>> before;
  for (const char* section : others) before.push_back(Entries(ini, section));
  ASSERT_TRUE(Save(ini, Load(ini, ProgramDir())));
  const TIniFile again(CfgPath());
  for (std::size_t i = 0; i < std::size(others); ++i)
    EXPECT_EQ(Entries(again, others[i]), before[i]) << others[i];
}

// Keeps the process from writing files larger than `bytes` while it lives.
class TFileSizeLimit {
 public:
  // Lowers only the soft limit, keeping the hard one, and ignores SIGXFSZ so that a write past the
  // limit fails instead of ending the process; the destructor restores both the limit and the
  // handler.
  explicit TFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // EFBIG instead of the signal
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

// The 8-byte limit makes the save fail. The old text must stay, the folder must hold only
// Dotweave.cfg, and the new Base stays readable from the object. Once the limit is lifted, the
// same object saves and LastError is cleared.
TEST_F(DotweaveSettingsTest, FailedSaveReportsItAndKeepsTheOldFile) {
  const std::string old = "[Options]\nBase=90\n[Colors]\n255=255\n";
  WriteCfg(old);
  TIniFile ini(CfgPath());
  TSettings s = Load(ini, ProgramDir());
  s.params.Base = 200;
  bool saved = true;
  {
    // Works as root too, where a read-only folder would not stop the write.
    TFileSizeLimit limit(8);
    saved = Save(ini, s);
  }
  EXPECT_FALSE(saved);
  EXPECT_FALSE(ini.LastError().empty());
  EXPECT_EQ(ReadWholeFile(CfgPath()), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
      << "no temporary file left";
  EXPECT_EQ(ini.ReadInteger("Options", "Base", 0), 200) << "the values stay in the object";
  EXPECT_TRUE(Save(ini, s)) << "a later save may succeed";
  EXPECT_TRUE(ini.LastError().empty());
}

// Only an existing regular file is kept: a missing path, a folder and the empty name all come back
// empty, for the mask and the texture alike.
TEST_F(DotweaveSettingsTest, ClearMissingFilesKeepsOnlyExistingRegularFiles) {
  WriteFileAtomically(Path("mask.bmp"), std::string("x"));
  fs::create_directory(Path("folder"));
  struct Case {
    std::string name;
    bool kept;
  } cases[] = {
      {Path("mask.bmp"), true},
      {Path("missing.bmp"), false},
      {Path("folder"), false},
      {"", false},
  };
  // A fresh TStereoParams per case sets both names to the same path, so the mask and the texture
  // are checked under the same condition.
  for (const Case& c : cases) {
    TStereoParams p;
    p.MaskFileName = c.name;
    p.FonFileName = c.name;
    ClearMissingFiles(p);
    EXPECT_EQ(p.MaskFileName, c.kept ? c.name : "") << c.name;
    EXPECT_EQ(p.FonFileName, c.kept ? c.name : "") << c.name;
  }
}

}  // namespace
