/*
 * Derives the period and the bit depth a render actually uses from the settings.
 */
#include "engine/core/render_limits.h"

#include <algorithm>

int RenderBase(const TStereoParams& params) {
  const int width = std::max(1, params.PWidth);
  // With a width of 1 the lower bound drops to 1, so clamp's low end never exceeds its high end.
  return std::clamp(params.Base, std::min(2, width), width);
}

int RenderBitCount(const TStereoParams& params) { return params.BitRate == 8 ? 8 : 24; }
