/*
 * Converts the stored stereogram settings into the values the options dialog and the wizard show,
 * keeps those values tied together as controls change, and writes them back. OpenValues clamps
 * each value into its control's range and then runs the dimension rule. The change rules chain:
 * PresetRule sets the size and calls WidthRule, which lowers the limits before AutoRule picks the
 * automatic period. StepSetting goes through the same open and write path, so a key step stores
 * what "&Apply" would.
 */
#include "dotweave/core/stereo_form_rules.h"

#include <algorithm>

namespace {

// One {width, height} row per size list item, indexed by "Resolution".
constexpr int kPresets[kPresetCount][2] = {{640, 480}, {800, 600}, {1024, 768}};

// A stored item outside its list shows the list's default, as the settings file's own rules do.
int ItemOrDefault(int item, int count, int fallback) {
  return item >= 0 && item < count ? item : fallback;
}

// The settings as the controls take them, each within its control's range.
TFormValues ShownValues(const TStereoParams& p) {
  TFormValues v;
  v.Resolution = ItemOrDefault(p.Resolution, kPresetCount, 0);
  v.CustomRez = p.CustomRez;
  v.Width = std::clamp(p.PWidth, kMinWidth, kMaxWidth);
  v.Height = std::clamp(p.PHeight, kMinHeight, kMaxHeight);
  // The width is clamped first because the period's limit depends on it: PWidth 100 becomes 320,
  // the limit is 80, so a stored Base of 200 shows as 80.
  v.Period = std::clamp(p.Base, kMinPeriod, PeriodLimit(v.Width));
  v.Auto = p.AutoBase;
  v.Oversampling = std::clamp(p.Oversampling, 1, OversamplingLimit(v.Width));
  // Shown depth is 111 - DDepth: DDepth 30 shows 81, DDepth 5 would give 106 and is held to 100.
  v.Depth = std::clamp(111 - p.DDepth, 1, 100);
  v.Fill = std::clamp(p.PerSent, 10, 100);
  v.Blur = std::clamp(p.Blur, 0, 200);
  v.DotNum = std::clamp(p.DotNum, kMinDots, kMaxDots);
  v.JpegQual = std::clamp(p.JpegQual, 5, 100);
  v.StretchMode = ItemOrDefault(p.StretchMode, 5, 0);
  v.Algorithm = ItemOrDefault(p.Algorithm, 3, 2);
  v.BitRateItem = p.BitRate == 8 ? 0 : 1;
  // Only RenderDirection 1 shows as divergence (item 0); every other stored value shows as item 1,
  // and writing gives back 1 or -1.
  v.Direction = p.RenderDirection == 1 ? 0 : 1;
  v.Randm = p.Randm;
  v.UseGradient = p.UseGradient;
  v.GuideDots = ItemOrDefault(p.GuideDots, 3, 0);
  return v;
}

}  // namespace

int PeriodLimit(int width) { return std::clamp(width / 4, kMinPeriod, kMaxPeriod); }

int OversamplingLimit(int width) {
  // The max guards the division for a width of 0 or less; width 640 gives 62, held to 10, width
  // 8000 gives 5.
  return std::clamp(40000 / std::max(width, 1), 1, kMaxOversampling);
}

void WidthRule(TFormValues& v) {
  // Only lowers: a value already within the new limit keeps its value.
  v.Period = std::min(v.Period, PeriodLimit(v.Width));
  v.Oversampling = std::min(v.Oversampling, OversamplingLimit(v.Width));
  AutoRule(v);
}

void PresetRule(TFormValues& v) {
  const int item = ItemOrDefault(v.Resolution, kPresetCount, 0);
  v.Width = kPresets[item][0];
  v.Height = kPresets[item][1];
  WidthRule(v);
}

void DimensionRule(TFormValues& v) {
  if (!v.CustomRez) PresetRule(v);
}

void AutoRule(TFormValues& v) {
  if (v.Auto) v.Period = std::clamp(AutoPeriod(v.Width), kMinPeriod, PeriodLimit(v.Width));
}

void RestoreDefaults(TFormValues& v, TFormKind kind) {
  v.Depth = 90;
  v.Fill = 95;
  v.Oversampling = 1;
  if (kind == TFormKind::Wizard) {
    v.Blur = 0;
  } else {
    v.Algorithm = 2;
    if (v.Randm)
      v.DotNum = 640;
    else
      v.StretchMode = 0;
    v.Direction = 0;
  }
  // Whether "Auto" is checked or not.
  v.Period = std::clamp(AutoPeriod(v.Width), kMinPeriod, PeriodLimit(v.Width));
}

TFormValues OpenValues(const TStereoParams& p, TFormKind kind) {
  TFormValues v = ShownValues(p);
  // The wizard applies "Auto" before the dimension rule, so its period is automatic even when a
  // manual size skips the preset rule.
  if (kind == TFormKind::Wizard) AutoRule(v);
  DimensionRule(v);
  return v;
}

void WriteValues(const TFormValues& v, TFormKind kind, TStereoParams& p) {
  p.PWidth = v.Width;
  p.PHeight = v.Height;
  p.DotNum = v.DotNum;
  p.DDepth = 111 - v.Depth;
  p.Oversampling = v.Oversampling;
  p.PerSent = v.Fill;
  p.Blur = v.Blur;
  p.Base = EvenBase(v.Period);
  p.CustomRez = v.CustomRez;
  p.AutoBase = v.Auto;
  p.Resolution = v.Resolution;
  p.StretchMode = v.StretchMode;
  p.Randm = v.Randm;
  p.RenderDirection = v.Direction == 0 ? 1 : -1;
  p.UseGradient = v.UseGradient;
  p.GuideDots = v.GuideDots;
  if (kind == TFormKind::Options) {
    p.BitRate = v.BitRateItem == 0 ? 8 : 24;
    p.JpegQual = v.JpegQual;
    p.Algorithm = v.Algorithm;
  }
}

TSizeEnabling SizeEnabling(const TFormValues& v, TFormKind kind, bool fullScreen) {
  TSizeEnabling e;
  e.Period = !v.Auto;
  e.Choice = !fullScreen;
  // In the options dialog full screen locks the edits even with a manual size.
  e.Edits = v.CustomRez && (kind == TFormKind::Wizard || !fullScreen);
  return e;
}

bool StepSetting(TStereoParams& p, TStepSetting which, int steps) {
  TFormValues v = OpenValues(p, TFormKind::Options);
  if (which == TStepSetting::Depth) {
    v.Depth = std::clamp(v.Depth + steps, 1, 100);
  } else {
    // The stored period is even, so a step of 2 always moves it.
    v.Auto = false;
    v.Period = std::clamp(EvenBase(v.Period) + 2 * steps, kMinPeriod, PeriodLimit(v.Width));
  }
  TStereoParams written = p;
  WriteValues(v, TFormKind::Options, written);
  // Written is compared with the whole stored settings, so out-of-range stored values that opening
  // clamps count as a change and return true even at a limit.
  if (written == p) return false;
  p = written;
  return true;
}
