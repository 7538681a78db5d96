/*
 * Tests the pure rules behind the stereogram settings dialogs. Stored TStereoParams become dialog
 * values through OpenValues, the rules adjust those values as controls change, and WriteValues
 * stores them back; the tables pin the numbers at each step. Options and Wizard kinds differ in
 * what they reset, write and enable. Each case streams its inputs or a label so a failing row can
 * be identified.
 */
#include "dotweave/core/stereo_form_rules.h"

#include <gtest/gtest.h>

namespace {

// Oversampling is capped at 40000 div width (5000 gives 8, 10000 gives 4), and the period is
// capped at width div 4 (640 gives 160, 320 gives 80). With "Auto" on, the period becomes the
// automatic one for the width, e.g. 88 for 640 and 141 for 1024.
TEST(StereoFormRules, WidthRuleLimitsOversamplingAndPeriod) {
  struct Case {
    int width, oversampling, period;
    bool autoOn;
    int wantOversampling, wantPeriod;
  } cases[] = {
      {4000, 10, 500, false, 10, 500},  // 40000 div 4000 = 10: nothing to lower
      {5000, 10, 500, false, 8, 500},   // a value of 10 drops to 8
      {10000, 10, 500, false, 4, 500},
      {640, 3, 300, false, 3, 160},  // the period may be at most 160
      {640, 3, 300, true, 3, 88},    // "Auto": the automatic period
      {800, 2, 10, true, 2, 110},
      {1000, 2, 10, true, 2, 138},
      {1024, 2, 10, true, 2, 141},  // shown odd, stored even
      {320, 10, 3000, false, 10, 80},
  };
  // Each case starts from a default TFormValues with only these four fields set.
  for (const Case& c : cases) {
    TFormValues v;
    v.Width = c.width;
    v.Oversampling = c.oversampling;
    v.Period = c.period;
    v.Auto = c.autoOn;
    WidthRule(v);
    EXPECT_EQ(v.Oversampling, c.wantOversampling) << c.width;
    EXPECT_EQ(v.Period, c.wantPeriod) << c.width;
  }
}

// Preset items 0, 1 and 2 give 640x480, 800x600 and 1024x768, each with its automatic period; item
// 7 falls back to item 0's numbers.
TEST(StereoFormRules, PresetAndDimensionRules) {
  struct Case {
    int resolution;
    bool custom;
    int wantWidth, wantHeight, wantPeriod;
  } cases[] = {
      {0, false, 640, 480, 88},   {1, false, 800, 600, 110}, {2, false, 1024, 768, 141},
      {7, false, 640, 480, 88},    // an item beyond the list counts as the first
      {2, true, 3000, 2000, 413},  // set by hand: the size stays
  };
  for (const Case& c : cases) {
    TFormValues v;
    // These starting numbers match no preset, so a custom case that keeps them shows the rule left
    // the size alone.
    v.Width = 3000;
    v.Height = 2000;
    v.Period = 413;
    v.Resolution = c.resolution;
    v.CustomRez = c.custom;
    DimensionRule(v);
    EXPECT_EQ(v.Width, c.wantWidth) << c.resolution << c.custom;
    EXPECT_EQ(v.Height, c.wantHeight) << c.resolution << c.custom;
    EXPECT_EQ(v.Period, c.wantPeriod) << c.resolution << c.custom;
  }
}

TEST(StereoFormRules, AutoPeriodIsStoredEven) {
  TFormValues v;
  v.Resolution = 2;
  PresetRule(v);
  ASSERT_EQ(v.Period, 141);
  TStereoParams p;
  WriteValues(v, TFormKind::Options, p);
  EXPECT_EQ(p.Base, 142);
}

// Every starting field differs from what a reset produces, so the cases can tell reset fields from
// kept ones.
TEST(StereoFormRules, RestoreDefaultsOfEachDialog) {
  TFormValues start;
  start.Width = 800;
  start.Period = 50;
  start.Auto = false;
  start.Depth = 10;
  start.Fill = 20;
  start.Oversampling = 5;
  start.Blur = 7;
  start.Algorithm = 0;
  start.DotNum = 300;
  start.StretchMode = 3;
  start.Direction = 1;
  start.BitRateItem = 0;
  start.JpegQual = 50;
  struct Case {
    const char* what;
    TFormKind kind;
    bool randm;
    int dots, stretch, algorithm, direction, blur;
  } cases[] = {
      {"options, texture", TFormKind::Options, false, 300, 0, 2, 0, 7},
      {"options, random dots", TFormKind::Options, true, 640, 3, 2, 0, 7},
      {"wizard", TFormKind::Wizard, false, 300, 3, 0, 1, 0},
  };
  // Options resets the algorithm to 2 and the direction to 0 and keeps blur 7; it sets dots to 640
  // and stretch to 3 only for random dots. Wizard keeps dots, stretch, algorithm and direction,
  // and sets blur to 0.
  for (const Case& c : cases) {
    TFormValues v = start;
    v.Randm = c.randm;
    RestoreDefaults(v, c.kind);
    // 110 is the automatic period for width 800.
    EXPECT_EQ(v.Period, 110) << c.what;  // with "Auto" off too
    EXPECT_EQ(v.Depth, 90) << c.what;
    EXPECT_EQ(v.Fill, 95) << c.what;
    EXPECT_EQ(v.Oversampling, 1) << c.what;
    EXPECT_EQ(v.DotNum, c.dots) << c.what;
    EXPECT_EQ(v.StretchMode, c.stretch) << c.what;
    EXPECT_EQ(v.Algorithm, c.algorithm) << c.what;
    EXPECT_EQ(v.Direction, c.direction) << c.what;
    EXPECT_EQ(v.Blur, c.blur) << c.what;
    // Size, colour depth, JPEG quality, "Auto" and the pattern kind stay.
    EXPECT_EQ(v.Width, 800) << c.what;
    EXPECT_EQ(v.BitRateItem, 0) << c.what;
    EXPECT_EQ(v.JpegQual, 50) << c.what;
    EXPECT_FALSE(v.Auto) << c.what;
    EXPECT_EQ(v.Randm, c.randm) << c.what;
  }
}

// The automatic period is used on opening when "Auto" is on: for Options only with a preset size,
// for Wizard with any size. Otherwise the stored Base is used, clamped between 10 and width div 4,
// so 900 at width 800 becomes 200.
TEST(StereoFormRules, OpeningPeriod) {
  struct Case {
    const char* what;
    TFormKind kind;
    bool autoOn, custom;
    int width, base, wantPeriod;
  } cases[] = {
      {"options, auto, manual size: the stored period", TFormKind::Options, true, true, 800, 60,
       60},
      {"options, auto, preset: automatic", TFormKind::Options, true, false, 640, 60, 88},
      {"options, no auto, preset: stored", TFormKind::Options, false, false, 640, 60, 60},
      {"wizard, auto, manual size: automatic", TFormKind::Wizard, true, true, 800, 60, 110},
      {"wizard, no auto: stored", TFormKind::Wizard, false, true, 800, 60, 60},
      {"stored period beyond width div 4", TFormKind::Options, false, true, 800, 900, 200},
      {"stored period below 10", TFormKind::Options, false, true, 800, 2, 10},
  };
  for (const Case& c : cases) {
    TStereoParams p;
    p.AutoBase = c.autoOn;
    p.CustomRez = c.custom;
    p.PWidth = c.width;
    p.Base = c.base;
    EXPECT_EQ(OpenValues(p, c.kind).Period, c.wantPeriod) << c.what;
  }
}

// Captureless lambdas convert to these function pointers, so each row carries its own setter and
// its own predicate.
TEST(StereoFormRules, OpeningShowsStoredValuesWithinTheControls) {
  struct Case {
    const char* what;
    void (*set)(TStereoParams&);
    bool (*check)(const TFormValues&);
  } cases[] = {
      {"depth 30 shows 81", [](TStereoParams& p) { p.DDepth = 30; },
       [](const TFormValues& v) { return v.Depth == 81; }},
      {"depth 500 shows 1", [](TStereoParams& p) { p.DDepth = 500; },
       [](const TFormValues& v) { return v.Depth == 1; }},
      {"oversampling above the width's limit",
       [](TStereoParams& p) {
         // Opening applies the same oversampling cap: 40000 div 5000 = 8, so the stored 10 shows
         // as 8.
         p.CustomRez = true;
         p.PWidth = 5000;
         p.Oversampling = 10;
       },
       [](const TFormValues& v) { return v.Oversampling == 8; }},
      {"8 bits is item 0", [](TStereoParams& p) { p.BitRate = 8; },
       [](const TFormValues& v) { return v.BitRateItem == 0; }},
      {"any other depth is item 1", [](TStereoParams& p) { p.BitRate = 16; },
       [](const TFormValues& v) { return v.BitRateItem == 1; }},
      {"convergence", [](TStereoParams& p) { p.RenderDirection = -1; },
       [](const TFormValues& v) { return v.Direction == 1; }},
      {"hostile dot count", [](TStereoParams& p) { p.DotNum = -5; },
       [](const TFormValues& v) { return v.DotNum == 50; }},
      {"hostile algorithm", [](TStereoParams& p) { p.Algorithm = 9; },
       [](const TFormValues& v) { return v.Algorithm == 2; }},
      {"hostile filling method", [](TStereoParams& p) { p.StretchMode = -1; },
       [](const TFormValues& v) { return v.StretchMode == 0; }},
      {"two triangles", [](TStereoParams& p) { p.GuideDots = 2; },
       [](const TFormValues& v) { return v.GuideDots == 2; }},
      {"hostile guide marks", [](TStereoParams& p) { p.GuideDots = 7; },
       [](const TFormValues& v) { return v.GuideDots == 0; }},
  };
  // Each row starts from a default TStereoParams, so only the field its setter changes is off its
  // default.
  for (const Case& c : cases) {
    TStereoParams p;
    c.set(p);
    EXPECT_TRUE(c.check(OpenValues(p, TFormKind::Options))) << c.what;
  }
}

// The shown depth and the stored DDepth add up to 111; on opening, a stored 500 would give -389
// and shows as 1.
TEST(StereoFormRules, DepthIsStoredAs111LessShown) {
  for (auto [shown, stored] : {std::pair{1, 110}, {100, 11}, {81, 30}}) {
    TFormValues v;
    v.Depth = shown;
    TStereoParams p;
    WriteValues(v, TFormKind::Options, p);
    EXPECT_EQ(p.DDepth, stored) << shown;
  }
}

// The wizard does not write colour depth, JPEG quality or the algorithm, so those keep the default
// TStereoParams values. Both kinds write the direction, the period and the gradient flag.
TEST(StereoFormRules, WizardLeavesWhatItDoesNotShow) {
  TFormValues v;
  v.BitRateItem = 0;
  v.JpegQual = 5;
  v.Algorithm = 0;
  v.Direction = 1;
  v.Period = 91;
  v.UseGradient = false;
  TStereoParams options, wizard;
  WriteValues(v, TFormKind::Options, options);
  WriteValues(v, TFormKind::Wizard, wizard);
  // Item 0 of the colour-depth choice is stored as 8 bits.
  EXPECT_EQ(options.BitRate, 8);
  EXPECT_EQ(options.JpegQual, 5);
  EXPECT_EQ(options.Algorithm, 0);
  const TStereoParams defaults;
  EXPECT_EQ(wizard.BitRate, defaults.BitRate);
  EXPECT_EQ(wizard.JpegQual, defaults.JpegQual);
  EXPECT_EQ(wizard.Algorithm, defaults.Algorithm);
  for (const TStereoParams* p : {&options, &wizard}) {
    // Direction item 1 is stored as -1, the same mapping the "convergence" opening case reads
    // back.
    EXPECT_EQ(p->RenderDirection, -1);
    EXPECT_EQ(p->Base, 92);
    EXPECT_FALSE(p->UseGradient);
  }
}

// TSizeEnabling is compared as a whole; its fields are, in order, the period edit, the preset
// choice and the size edits.
TEST(StereoFormRules, SizeEnabling) {
  struct Case {
    TFormKind kind;
    bool autoOn, custom, fullScreen;
    TSizeEnabling want;  // period, choice, edits
  } cases[] = {
      {TFormKind::Options, true, false, false, {false, true, false}},
      {TFormKind::Options, false, true, false, {true, true, true}},
      {TFormKind::Options, false, true, true, {true, false, false}},
      {TFormKind::Wizard, false, true, true, {true, false, true}},
      {TFormKind::Wizard, true, false, true, {false, false, false}},
  };
  for (const Case& c : cases) {
    TFormValues v;
    v.Auto = c.autoOn;
    v.CustomRez = c.custom;
    EXPECT_EQ(SizeEnabling(v, c.kind, c.fullScreen), c.want)
        << static_cast<int>(c.kind) << c.autoOn << c.custom << c.fullScreen;
  }
}

// The main window's depth and period keys: written as the options dialog writes them; at a
// limit nothing changes (so nothing renders).
TEST(StepSettingTest, StopsAtTheDialogsLimits) {
  // Depth steps in shown units: shown 100 cannot go up, and a step of -1 moves the stored value
  // from 11 to 12, which is shown 99.
  TStereoParams p;
  p.DDepth = 11;  // shown 100
  EXPECT_FALSE(StepSetting(p, TStepSetting::Depth, 1));
  EXPECT_EQ(p.DDepth, 11);
  EXPECT_TRUE(StepSetting(p, TStepSetting::Depth, -1));
  EXPECT_EQ(p.DDepth, 12);
  // A false return means Base stayed put at kMinPeriod or at PeriodLimit.
  p.Base = kMinPeriod;
  p.AutoBase = false;
  EXPECT_FALSE(StepSetting(p, TStepSetting::Period, -1));
  p.Base = PeriodLimit(p.PWidth);
  EXPECT_FALSE(StepSetting(p, TStepSetting::Period, 1));
  // Stepping up from 88 gives 89, which is stored as the even 90, and the step turns "Auto" off.
  p.Base = 88;
  p.AutoBase = true;
  EXPECT_TRUE(StepSetting(p, TStepSetting::Period, 1));
  EXPECT_EQ(p.Base, 90);
  EXPECT_FALSE(p.AutoBase);
}

}  // namespace
