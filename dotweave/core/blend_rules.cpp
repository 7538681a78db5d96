/*
 * Scales a picture size to a preview box, choosing the limiting side by integer quotients, with
 * 64-bit products.
 */
#include "dotweave/core/blend_rules.h"

#include <algorithm>
#include <cstdint>

TPixelSize BlendPreviewSize(int width, int height, int boxWidth, int boxHeight) {
  if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) return {0, 0};
  std::int64_t w, h;
  // Integer division: 1000 x 600 in 269 x 205 compares 1 with 1, so the height side wins, giving h
  // = 205 and w = 205*1000/600 = 341.
  if (width / height > boxWidth / boxHeight) {
    w = boxWidth;
    h = static_cast<std::int64_t>(boxWidth) * height / width;
  } else {
    h = boxHeight;
    w = static_cast<std::int64_t>(boxHeight) * width / height;
  }
  return {static_cast<int>(std::max<std::int64_t>(w, 1)),
          static_cast<int>(std::max<std::int64_t>(h, 1))};
}
