/*
 * Tests loading and saving the viewer's settings and the export settings through TIniFile. Empty
 * text gives the defaults, and values outside the allowed ranges are clamped or replaced by
 * defaults. Saving writes the keys in a fixed order, and loading reads them back unchanged. The
 * length label is formatted from a fixed pattern, and a format string with other conversions comes
 * back untouched.
 */
#include "maskwright/core/depthsmith_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "maskwright/core/export_settings.h"
#include "test_support.h"

namespace {

// Reads the whole saved file so it can be compared byte for byte, including the blank line after
// the section.
std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Empty text has no [Props] section, so every field must equal a default-constructed
// TDepthsmithProps; the explicit checks pin the default numbers themselves.
TEST(DepthsmithSettings, MissingFileGivesTheDefaults) {
  const TDepthsmithProps p = LoadProps(TIniFile::FromText(""));
  EXPECT_EQ(p, TDepthsmithProps{});
  EXPECT_EQ(p.WindowState, kStateMaximized);
  EXPECT_EQ(p.ObjColor, 16777113);
  EXPECT_EQ(p.LightColor, 4210752);
  EXPECT_EQ(p.Splitter, 250);
}

// PicWidth 99 is raised to 100 and PicHeight 10001 is lowered to 10000. "abc" falls back to the
// width default 640, while "0x200" is accepted as hex 512. ObjColor must fit in 24 bits: 16777216
// and -1 fall back to the default, and 255 is kept.
TEST(DepthsmithSettings, ValuesOutsideTheControlsFallBackOrAreHeld) {
  struct Case {
    const char* text;
    int picWidth, picHeight, objColor;
  } cases[] = {
      {"PicWidth=99\nPicHeight=10001\n", 100, 10000, 16777113},
      {"PicWidth=abc\nPicHeight=0x200\n", 640, 512, 16777113},
      {"ObjColor=16777216\n", 640, 480, 16777113},
      {"ObjColor=-1\n", 640, 480, 16777113},
      {"ObjColor=255\n", 640, 480, 255},
  };
  for (const Case& c : cases) {
    // The [Props] header is prefixed so the keys land in the section LoadProps reads; streaming
    // c.text names the failing case.
    const TDepthsmithProps p = LoadProps(TIniFile::FromText(std::string("[Props]\n") + c.text));
    EXPECT_EQ(p.PicWidth, c.picWidth) << c.text;
    EXPECT_EQ(p.PicHeight, c.picHeight) << c.text;
    EXPECT_EQ(p.ObjColor, c.objColor) << c.text;
  }
}

// The expected text fixes the key order and spelling, booleans as 0 or 1, and unset fields written
// with their defaults (PicHeight 480, empty SaveDir).
TEST(DepthsmithSettings, SaveWritesTheKeysInOrderAndLoadsBack) {
  TTempDir dir;
  TIniFile ini(dir.File("Depthsmith.cfg"));
  TDepthsmithProps p;
  p.WindowState = kStateNormal;
  p.left = 10, p.width = 800, p.top = 20, p.height = 600;
  p.PicWidth = 800;
  p.OpenDir = "/models";
  p.Hints = false;
  p.SingleInstance = true;
  p.language = "Deutsch";
  ASSERT_TRUE(SaveProps(ini, p));
  EXPECT_EQ(FileText(dir.File("Depthsmith.cfg")),
            "[Props]\nWindowState=0\nleft=10\nwidth=800\ntop=20\nheight=600\nPicWidth=800\n"
            "PicHeight=480\nSplitter=250\nOpenDir=/models\nSaveDir=\nHints=0\nToolBar=1\n"
            "SingleInstance=1\nObjColor=16777113\nLightColor=4210752\nlanguage=Deutsch\n\n");
  // Reading the file back must reproduce every field, so save and load agree on each key.
  EXPECT_EQ(LoadProps(TIniFile(dir.File("Depthsmith.cfg"))), p);
}

// A maximised window saves the bounds it had before maximising: left 1, width 700, top 2 and
// height 500 survive, not the 0, 0, 1280, 1024 it measures while maximised.
TEST(DepthsmithSettings, MaximisedWindowKeepsItsNormalBounds) {
  TIniFile ini = TIniFile::FromText("[Props]\nleft=1\nwidth=700\ntop=2\nheight=500\n");
  TDepthsmithProps p = LoadProps(ini);
  p.WindowState = kStateMaximized;
  p.left = p.top = 0, p.width = 1280, p.height = 1024;  // what a maximised window measures
  SaveProps(ini, p);
  const TDepthsmithProps back = LoadProps(ini);
  EXPECT_EQ(back.WindowState, kStateMaximized);
  EXPECT_EQ(back.left, 1);
  EXPECT_EQ(back.width, 700);
  EXPECT_EQ(back.top, 2);
  EXPECT_EQ(back.height, 500);
}

// ExportMode 7 is no known mode and becomes kExportAvi. FrameRate 0 is raised to 1, NumFrames 1 to
// 2 and XCyrcle -101 to -100, while YCyrcle 100 is held.
TEST(ExportSettings, DefaultsLimitsAndSaveDirOnlyWhenChosen) {
  EXPECT_EQ(LoadExportSettings(TIniFile::FromText("")), TExportSettings{});
  const TExportSettings odd = LoadExportSettings(TIniFile::FromText(
      "[Video]\nExportMode=7\nFrameRate=0\nNumFrames=1\nXCyrcle=-101\nYCyrcle=100\n"));
  EXPECT_EQ(odd.ExportMode, kExportAvi);
  EXPECT_EQ(odd.FrameRate, 1) << "a rate of 0 would make an AVI file no player can time";
  EXPECT_EQ(odd.NumFrames, 2);
  EXPECT_EQ(odd.XCyrcle, -100);
  EXPECT_EQ(odd.YCyrcle, 100);

  TIniFile ini = TIniFile::FromText("[Video]\nSaveAVIDir=/old\nfccHandler=5\n");
  TExportSettings s;
  s.ExportMode = kExportBmpSequence;
  s.SaveAVIDir = "/new";
  // With false, SaveAVIDir keeps "/old" while ExportMode is still written as 0. With true the
  // directory is written as well, so a full load equals s.
  SaveExportSettings(ini, s, false);
  EXPECT_EQ(ini.ReadString("Video", "SaveAVIDir", ""), "/old");
  EXPECT_EQ(ini.ReadInteger("Video", "ExportMode", -1), 0);
  EXPECT_EQ(ini.ReadInteger("Video", "fccHandler", -1), 5) << "the compression keys stay";
  SaveExportSettings(ini, s, true);
  EXPECT_EQ(LoadExportSettings(ini), s);
}

// With "%8.2f", 60 frames at 25 fps give 2.40 s right-aligned in eight characters. 10000 frames at
// 1 fps overflow the field to 10000.00 without being cut.
TEST(ExportSettings, LengthLabelShowsSecondsInAFieldOfEight) {
  const std::string format = "AVI file length: %8.2f s";
  EXPECT_EQ(LengthLabelText(format, 60, 25), "AVI file length:     2.40 s");
  EXPECT_EQ(LengthLabelText(format, 10000, 1), "AVI file length: 10000.00 s");
  EXPECT_EQ(LengthLabelText("%d %s %n", 60, 25), "%d %s %n") << "a format is never run";
}

}  // namespace
