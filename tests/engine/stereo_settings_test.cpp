/*
 * Tests loading stereo parameters from INI text: the defaults on a first start, the resolution and
 * Base rules, how values are clamped to fixed ranges, the colour list read from key names, the
 * limits CheckRenderable enforces, and the AutoBaseFor values. Load is the single entry point for
 * the loading tests. It starts from a default-constructed TStereoParams with its colour list
 * emptied, so every value it returns comes from LoadStereoParams or from the constructor's own
 * defaults.
 */
#include "engine/core/stereo_settings.h"

#include <gtest/gtest.h>

namespace {

TStereoParams Load(const std::string& text) {
  TStereoParams p;
  // Emptied so that any colour in the result must come from LoadStereoParams; the empty-text test
  // still expects one colour, so loading puts one back when none are listed.
  p.Colors.clear();
  LoadStereoParams(TIniFile::FromText(text), p);
  return p;
}

TEST(StereoSettings, FirstStartGivesTheDefaults) {
  const TStereoParams p = Load("");
  // Default-constructed to compare DDepth, Oversampling and Algorithm against the constructor's
  // own values rather than against literals.
  const TStereoParams d;
  EXPECT_EQ(p.PWidth, 640);
  EXPECT_EQ(p.PHeight, 480);
  EXPECT_EQ(p.BitRate, 24);
  EXPECT_EQ(p.Base, 88);
  EXPECT_FALSE(p.Randm);
  EXPECT_EQ(p.Colors, std::vector<TColor>{16777215});
  EXPECT_EQ(p.DDepth, d.DDepth);
  EXPECT_EQ(p.Oversampling, d.Oversampling);
  EXPECT_EQ(p.Algorithm, d.Algorithm);
  EXPECT_EQ(p.RenderDirection, 1);
  EXPECT_TRUE(p.UseGradient);
  EXPECT_TRUE(p.AutoBase);
}

// Base 89 is read as 90 while -3 is kept as it is. With CustomRez=0, Resolution picks the size (1
// gives 800x600, 2 gives 1024x768, 9 falls back to 640x480) and PWidth is ignored. With
// CustomRez=1, PWidth is used. Section and key names match in any case, 0x50 is read as 80, and
// words leave the defaults.
TEST(StereoSettings, LoadingRules) {
  struct Case {
    const char* text;
    int width, height, base, jpegQual;
  } cases[] = {
      {"[Options]\nBase=89\n", 640, 480, 90, 80},
      {"[Options]\nBase=-3\n", 640, 480, -3, 80},
      {"[Options]\nCustomRez=0\nResolution=2\nPWidth=700\n", 1024, 768, 88, 80},
      {"[Options]\nCustomRez=0\nResolution=1\n", 800, 600, 88, 80},
      {"[Options]\nCustomRez=0\nResolution=9\nPWidth=700\n", 640, 480, 88, 80},
      {"[Options]\nCustomRez=1\nResolution=2\nPWidth=700\n", 700, 480, 88, 80},
      {"[OPTIONS]\ncustomrez=0x1\npheight=300\nJpegQual=0x50\n", 640, 300, 88, 80},
      {"[Options]\nJpegQual=high\nBase=ninety\n", 640, 480, 88, 80},
  };
  for (const Case& c : cases) {
    const TStereoParams p = Load(c.text);
    EXPECT_EQ(p.PWidth, c.width) << c.text;
    EXPECT_EQ(p.PHeight, c.height) << c.text;
    EXPECT_EQ(p.Base, c.base) << c.text;
    EXPECT_EQ(p.JpegQual, c.jpegQual) << c.text;
  }
}

// Keys whose dialog range is all they can mean are held in it; the rest stay for CheckRenderable.
TEST(StereoSettings, HostileValuesAreHeldInTheDialogsRanges) {
  // Each out-of-range value is pulled to the nearest end of its range: PerSent to 100, JpegQual to
  // 5, Blur to 200, Algorithm to 2, DotNum to 2000. DDepth 0 and Oversampling -3 pass through
  // unchanged for CheckRenderable to refuse.
  const TStereoParams p = Load(
      "[Options]\nPerSent=2147483647\nJpegQual=-9\nBlur=100000\nAlgorithm=7\nDotNum=0x7FFFFFFF\n"
      "DDepth=0\nOversampling=-3\n");
  EXPECT_EQ(p.PerSent, 100);
  EXPECT_EQ(p.JpegQual, 5);
  EXPECT_EQ(p.Blur, 200);
  EXPECT_EQ(p.Algorithm, 2);
  EXPECT_EQ(p.DotNum, 2000);
  EXPECT_EQ(p.DDepth, 0);
  EXPECT_EQ(p.Oversampling, -3);
  // The lower ends: PerSent -1 gives 10, DotNum 1 gives 50, Blur -1 gives 0.
  EXPECT_EQ(Load("[Options]\nPerSent=-1\nDotNum=1\nBlur=-1\n").PerSent, 10);
  EXPECT_EQ(Load("[Options]\nDotNum=1\n").DotNum, 50);
  EXPECT_EQ(Load("[Options]\nBlur=-1\n").Blur, 0);
}

// OutputKind is held in 0 to 1 and PairStrength in 0 to 100; with no keys they default to 0,
// "cross" and 0.
TEST(StereoSettings, OutputKeysAreHeldInTheirRanges) {
  const TStereoParams defaults = Load("");
  EXPECT_EQ(defaults.OutputKind, 0);
  EXPECT_EQ(defaults.PairLayout, "cross");
  EXPECT_EQ(defaults.PairStrength, 0);
  const struct {
    const char* text;
    int kind, strength;
  } cases[] = {
      {"[Options]\nOutputKind=7\nPairStrength=500\n", 1, 100},
      {"[Options]\nOutputKind=-2\nPairStrength=-3\n", 0, 0},
      {"[Options]\nOutputKind=1\nPairStrength=5\n", 1, 5},
  };
  for (const auto& c : cases) {
    const TStereoParams p = Load(c.text);
    EXPECT_EQ(p.OutputKind, c.kind) << c.text;
    EXPECT_EQ(p.PairStrength, c.strength) << c.text;
  }
}

// The colours are the key names parsed as numbers, and the values are ignored. Names that are not
// numbers are skipped, hex names such as 0xFF (255) are read, and a list left empty becomes the
// single colour 16777215.
TEST(StereoSettings, ColourListComesFromKeyNames) {
  struct Case {
    const char* text;
    std::vector<TColor> colors;
  } cases[] = {
      {"[Colors]\n255=255\nabc=abc\n65280=65280\n", {255, 65280}},
      {"[Colors]\n255=1\n8388608=whatever\n", {255, 8388608}},
      {"[Colors]\n", {16777215}},
      {"[Colors]\nabc=abc\n", {16777215}},  // a render needs at least one colour
      {"[colors]\n0xFF=0\n", {255}},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.text).Colors, c.colors) << c.text;
}

// Each case changes a default TStereoParams, and ok means CheckRenderable returns an empty
// message. The edge cases show DDepth must be at least 5 in magnitude, Base must lie between 2 and
// PWidth, PWidth times Oversampling must stay below 65536 (21845 * 3 = 65535 passes, 16384 * 4
// fails), and both sides must be at most 30000.
TEST(StereoSettings, CheckRenderableRefusesWhatTheRendererCannotDo) {
  struct Case {
    void (*change)(TStereoParams&);
    bool ok;
  } cases[] = {
      {[](TStereoParams&) {}, true},
      {[](TStereoParams& p) { p.DDepth = 0; }, false},
      {[](TStereoParams& p) { p.DDepth = -30; }, true},
      {[](TStereoParams& p) { p.BitRate = 16; }, false},
      {[](TStereoParams& p) { p.Oversampling = 0; }, false},
      {[](TStereoParams& p) { p.Oversampling = 103; }, false},  // 640 * 103 >= 65536
      {[](TStereoParams& p) { p.Oversampling = 10; }, true},
      {[](TStereoParams& p) { p.Base = 0; }, false},
      {[](TStereoParams& p) { p.Base = 641; }, false},
      {[](TStereoParams& p) { p.PWidth = 0; }, false},
      {[](TStereoParams& p) { p.PHeight = 40000; }, false},
      {[](TStereoParams& p) { p.RenderDirection = 0; }, false},
      // Each limit at its edge, both sides.
      {[](TStereoParams& p) { p.DDepth = 5; }, true},
      {[](TStereoParams& p) { p.DDepth = 4; }, false},
      {[](TStereoParams& p) { p.DDepth = -5; }, true},
      {[](TStereoParams& p) { p.DDepth = -4; }, false},
      {[](TStereoParams& p) { p.Oversampling = 102; }, true},  // 640 * 102 = 65280
      {[](TStereoParams& p) { p.Base = 2; }, true},
      {[](TStereoParams& p) { p.Base = 1; }, false},
      {[](TStereoParams& p) { p.Base = 640; }, true},
      {[](TStereoParams& p) { p.PWidth = 1, p.Base = 2; }, false},
      {[](TStereoParams& p) { p.PHeight = 1; }, true},
      {[](TStereoParams& p) { p.PWidth = 30000, p.Oversampling = 2; }, true},
      {[](TStereoParams& p) { p.PWidth = 30000, p.Oversampling = 3; }, false},
      {[](TStereoParams& p) { p.PWidth = 21845, p.Oversampling = 3; }, true},   // 65535 positions
      {[](TStereoParams& p) { p.PWidth = 16384, p.Oversampling = 4; }, false},  // 65536
      {[](TStereoParams& p) { p.PWidth = 30001; }, false},
      {[](TStereoParams& p) { p.PHeight = 30000; }, true},
      {[](TStereoParams& p) { p.PHeight = 30001; }, false},
      {[](TStereoParams& p) { p.BitRate = 8; }, true},
      {[](TStereoParams& p) { p.RenderDirection = -1; }, true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    TStereoParams p;
    cases[i].change(p);
    // The message is called again only so that a failing case prints its refusal text.
    EXPECT_EQ(CheckRenderable(p).empty(), cases[i].ok)
        << "case " << i << ": " << CheckRenderable(p);
  }
}

// Expected bases at several widths; 640 gives the default base of 88 seen in the first-start test.
TEST(StereoSettings, AutoBaseRule) {
  struct Case {
    int width, base;
  } cases[] = {{640, 88}, {800, 110}, {1024, 142}, {320, 44}, {10000, 1376}};
  for (const Case& c : cases) EXPECT_EQ(AutoBaseFor(c.width), c.base) << c.width;
}

}  // namespace
