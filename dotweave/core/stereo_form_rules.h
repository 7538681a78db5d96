#pragma once
// The stereogram settings as the options dialog and the creation wizard show them, and the rules
// that tie their size, period, oversampling and depth controls together. Both dialogs call these
// rules; where the wizard differs, the difference is a TFormKind argument, never a second copy.
//
// Values are kept as the controls show them: the depth as 111 - "DDepth", the direction as the
// radio item (0 divergence, 1 convergence), the colour depth as the item (0 8 bits, 1 24 bits).
// Every rule leaves the values inside the controls' ranges, as spin boxes would.
#include "engine/core/stereo_params.h"

enum class TFormKind { Options, Wizard };

struct TFormValues {
  int Resolution = 0;      // size list item: 640x480, 800x600, 1024x768
  bool CustomRez = false;  // "Set Dimensions Manually"
  int Width = 640;
  int Height = 480;
  int Period = 88;
  bool Auto = true;
  int Oversampling = 2;
  int Depth = 81;  // shown 1..100; stored "DDepth" = 111 - shown
  int Fill = 95;
  int Blur = 0;
  int DotNum = 240;
  int JpegQual = 80;
  int StretchMode = 0;
  int Algorithm = 2;
  int BitRateItem = 1;
  int Direction = 0;
  bool Randm = false;
  bool UseGradient = true;
  int GuideDots = 0;  // item: none, two dots, two triangles
  friend bool operator==(const TFormValues&, const TFormValues&) = default;
};

// Control ranges.
inline constexpr int kMinWidth = 320, kMaxWidth = 10000;
inline constexpr int kMinHeight = 240, kMaxHeight = 10000;
inline constexpr int kMinPeriod = 10, kMaxPeriod = 3000;
inline constexpr int kMaxOversampling = 10;
inline constexpr int kMinDots = 50, kMaxDots = 2000;
inline constexpr int kPresetCount = 3;

// The period's upper limit for a width: width div 4 (never below the lower limit).
int PeriodLimit(int width);
// The oversampling's upper limit: the smaller of 10 and 40000 div width (at least 1).
int OversamplingLimit(int width);

// Width rule (a change of the width): the period and oversampling limits follow the width and lower
// larger values; with "Auto" the period becomes the automatic period of the width.
void WidthRule(TFormValues& v);
// Preset rule (a change of the size list): the preset's width and height, then the width rule.
void PresetRule(TFormValues& v);
// Dimension rule ("Set Dimensions Manually" and opening): without it, the preset rule.
void DimensionRule(TFormValues& v);
// "Auto" clicked: with it on, the automatic period.
void AutoRule(TFormValues& v);
// "Restore Defaults". Options: automatic period, depth 90, fill 95, oversampling 1, "Extra
// Correction", direction divergence, and 640 dots (random dots) or "Simple stretch" (texture).
// Wizard: depth 90, fill 95, oversampling 1, blur 0, automatic period.
void RestoreDefaults(TFormValues& v, TFormKind kind);
// The hints of the two "Restore Defaults" buttons: what each sets and what it leaves, as above.
inline constexpr char kOptionsDefaultsHint[] =
    "Sets depth 90, fill 95 %, oversampling 1, \"Extra Correction\", divergence, the automatic "
    "period,\nand 640 dots (random dots) or \"Simple stretch\" (texture).\nLeaves size, colour "
    "bits, JPEG quality, blur, guide marks, pattern, \"Auto\" and output as they are.";
inline constexpr char kWizardDefaultsHint[] =
    "Sets depth 90, fill 95 %, oversampling 1, blur 0 and the automatic period.\nLeaves "
    "everything else as it is.";

// What the dialog shows when it opens on these settings. Both apply the dimension rule; with "Auto"
// on, the options dialog keeps the stored period when the size is set by hand, while the wizard
// always shows the automatic period of the width.
TFormValues OpenValues(const TStereoParams& p, TFormKind kind);

// "&Apply" (options) or "&Finish" (wizard): the values into the settings, the period raised to
// even. The wizard leaves "BitRate", "JpegQual" and "Algorithm" alone. Both write "UseGradient",
// which the dot-colours dialog opened from them may have changed, and "GuideDots". File names are the wizard's own.
void WriteValues(const TFormValues& v, TFormKind kind, TStereoParams& p);

// Which size controls can be used. In full screen the size cannot change in the options dialog; the
// wizard runs the dimension rule after locking, so a manual size stays editable there.
struct TSizeEnabling {
  bool Period = false;  // the period spin: only without "Auto"
  bool Choice = false;  // "Stereogram Dimensions", the size list and "Set Dimensions Manually"
  bool Edits = false;   // width and height spins with their labels
  bool operator==(const TSizeEnabling&) const = default;
};
TSizeEnabling SizeEnabling(const TFormValues& v, TFormKind kind, bool fullScreen);

// The main window's keys and wheel: the shown depth (by 1) or the period (by 2, "Auto" then off)
// moved `steps` within the options dialog's ranges and written as its "&Apply" writes them. False,
// with `p` unchanged, when nothing changes (at a limit).
enum class TStepSetting { Depth, Period };
bool StepSetting(TStereoParams& p, TStepSetting which, int steps);
