#pragma once
// The settings of one stereogram. Field names are the keys of section "Options".
#include <string>
#include <vector>

#include "platform/color.h"

// The most random-dot colours a stereogram uses (the colours dialog's list holds no more).
inline constexpr int kMaxDotColors = 50;

struct TStereoParams {
  int PWidth = 640;
  int PHeight = 480;
  int Resolution = 0;
  bool CustomRez = false;
  int PerSent = 95;
  int DDepth = 30;
  int BitRate = 24;
  int Oversampling = 2;
  int JpegQual = 80;
  int Blur = 0;
  int Algorithm = 2;
  int StretchMode = 0;
  bool Randm = false;
  int DotNum = 240;
  bool UseGradient = true;
  int Base = 88;
  bool AutoBase = true;
  int RenderDirection = 1;
  int GuideDots = 0;  // marks above the picture: 0 none, 1 dots, 2 triangles (guide_marks.h)
  // What a render makes (pair_output.h): 0 the stereogram, 1 a stereo pair or anaglyph of the mask
  // and the texture as the picture of the scene, in layout PairLayout (a name of
  // PairLayoutNames()) at PairStrength percent of the width (0: the stereogram's own depth).
  int OutputKind = 0;
  std::string PairLayout = "cross";
  int PairStrength = 0;
  std::vector<TColor> Colors{16777215};  // at most kMaxDotColors
  std::string MaskFileName;
  std::string FonFileName;
  friend bool operator==(const TStereoParams&, const TStereoParams&) = default;

  // W and P of the renderer.
  int OversampledWidth() const { return PWidth * Oversampling; }
  int OversampledBase() const { return Base * Oversampling; }
};

// The automatic period of the dialogs: Round(width * 100 / 727), ties to even (1024 gives 141).
int AutoPeriod(int width);
// The automatic period as stored: AutoPeriod raised to even (1024 gives 142).
int AutoBaseFor(int width);
// Odd positive periods are raised by 1.
int EvenBase(int base);
