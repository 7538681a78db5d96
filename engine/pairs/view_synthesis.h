#pragma once
// Views of a scene from eyes moved sideways, made from a picture of the scene and its depth mask.
// The picture is the view from the centre. Each pixel moves along its row by its disparity, which
// follows the stereograms' depth rule (DepthShift) with a period of `Strength` percent of the
// view's width, so "Base" and "DDepth" mean here what they mean for a stereogram and depth 0, the
// far plane, never moves. Positions are kept in 1/256 pixel; a view's colours are interpolated
// between neighbours of one surface. Where a near object moves off what it covered, the hole gets
// the colour of the far side of the edge, never of the near object; where surfaces meet, the
// nearer one wins.
//
// Settings outside their ranges never make it read or write outside a picture: disparities are
// held within the view's width; an eye outside -1..1 is held there.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/stereo_params.h"
#include "platform/dib.h"

// How a depth mask's values are stored.
enum class TMaskDepth {
  kGrey8,  // any picture, read as FitMask reads it (8-bit values, other depths as the nearest grey)
  kPacked16,  // 16-bit depths in a 24-bit picture: blue the low, green the high byte
              // (ReadPngDeepGrey)
};

// Reads a depth mask for views: a 16-bit grey PNG with its 16 bits (kPacked16), any other
// picture as LoadMaskImage reads it (kGrey8). TFileError for a file that is missing or cannot be
// read.
TDIB LoadViewMask(const std::string& path, TMaskDepth& kind);

// The centre view: the picture and a depth per pixel, both width x height.
struct TViewSource {
  TDIB Picture;  // 24-bit
  std::vector<std::uint16_t>
      Depth;  // row after row; 0 far .. 65535 near (8-bit depth d as d * 257)
  int Width() const { return Picture.Width(); }
  int Height() const { return Picture.Height(); }
};

// Fits the mask into a width x height frame as FitMask does (at `percent`, aspect kept, centred,
// depth 0 around it) and stretches the picture over the rectangle the mask covers (black around
// it). Throws TRenderError for an empty mask or picture, or a frame wider than 2^22 pixels.
TViewSource MakeViewSource(const TDIB& mask, TMaskDepth kind, const TDIB& picture, int width,
                           int height, int percent);

struct TViewParams {
  double Strength = 13.75;  // period of the depth rule, percent of the view's width (0.1..100)
  int DDepth = 30;
};

// The strength that gives a view of `width` the depth of the stereogram these settings make:
// its period in percent of its width.
double StereoStrength(const TStereoParams& params);

// Disparity between the left view (eye -0.5) and the right view (eye 0.5) of every depth, in
// 1/256 pixel: DepthShift of the period in 1/256 pixel for the 256 greys (d * 257), and between
// two greys the line between their shifts; held within the view's width either way.
class TDisparity {
 public:
  TDisparity(const TViewSource& source, const TViewParams& params);
  std::int32_t operator()(std::uint16_t depth) const { return table_[depth]; }

 private:
  std::vector<std::int32_t> table_;
};

// Eyes: -0.5 the left eye of a pair, 0.5 the right, 0 the centre (the picture itself). Fills
// views[i] (made 24-bit, the source's size) with the view from eyes[i]; the rows are shared
// over the cores.
void SynthesizeViews(const TViewSource& source, const TDisparity& disparity,
                     const std::vector<double>& eyes, std::vector<TDIB>& views);

// The left (eye -0.5) and right (eye 0.5) views.
struct TStereoViews {
  TDIB Left, Right;
};
TStereoViews SynthesizePair(const TViewSource& source, const TViewParams& params);
