#pragma once
// The pixels one triangle covers in a depth mask and the grey each would get: the one rule of
// coverage and depth that the mask and the shaded picture of the same placement both follow, so
// that each shaded pixel lies exactly where its depth lies.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "maskwright/core/rasterizer.h"

namespace triangle_scan {

// Round half to even of a value known to be finite, kept within [lo, hi] so that positions far
// outside the mask cannot overflow an int.
inline int RoundClamped(double v, int lo, int hi) {
  v = std::clamp(v, lo - 1.0, hi + 1.0);
  return std::clamp(static_cast<int>(std::nearbyint(v)), lo, hi);
}

inline bool Finite(const TPoint3d& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace triangle_scan

// Calls pixel(maskRow, column, grey) for every pixel the triangle (corners already placed by
// p.M) covers; maskRow is the row of the top-down picture. Nothing for a triangle without area
// or with a corner that is not finite.
template <typename TPixel>
void ScanTriangle(const TRasterParams& p, const TPoint3d& A, const TPoint3d& B, const TPoint3d& C,
                  TPixel&& pixel) {
  using triangle_scan::RoundClamped;
  if (!triangle_scan::Finite(A) || !triangle_scan::Finite(B) || !triangle_scan::Finite(C)) return;
  const double D = A.x * B.y - A.x * C.y - A.y * B.x + A.y * C.x + B.x * C.y - C.x * B.y;
  const TPoint3d u{B.x - A.x, B.y - A.y, B.z - A.z}, v{C.x - A.x, C.y - A.y, C.z - A.z};
  const TPoint3d N{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  if (D == 0 || N.z == 0) return;  // seen edge-on: no area, no defined depth
  const double Q =
      A.x * (B.y * C.z - B.z * C.y) + A.y * (B.z * C.x - B.x * C.z) + A.z * (B.x * C.y - B.y * C.x);
  const double s = p.s;
  const int r0 = std::max(RoundClamped(std::min({A.y, B.y, C.y}) * s + p.H * 0.5, 0, p.H), 1);
  const int r1 = RoundClamped(std::max({A.y, B.y, C.y}) * s + p.H * 0.5, -1, p.H - 1);
  const int c0 = RoundClamped(std::min({A.x, B.x, C.x}) * s + p.W * 0.5, 0, p.W);
  const int c1 = RoundClamped(std::max({A.x, B.x, C.x}) * s + p.W * 0.5, -1, p.W - 1);
  const double sign = D > 0 ? 1.0 : -1.0;  // e / D >= 0 is e * sign >= 0
  for (int r = r0; r <= r1; ++r) {
    const double y = p.ys[r];
    for (int col = c0; col <= c1; ++col) {
      const double x = p.xs[col];
      const double e1 = (B.y - C.y) * x - (B.x - C.x) * y + B.x * C.y - C.x * B.y;
      const double e2 = (y - C.y) * A.x - (x - C.x) * A.y + x * C.y - C.x * y;
      const double e3 = (B.y - y) * A.x - (B.x - x) * A.y + B.x * y - x * B.y;
      if (e1 * sign < 0 || e2 * sign < 0 || e3 * sign < 0) continue;
      const double z = (Q - N.x * x - N.y * y) / N.z;
      // Depths outside the range (an export's fixed box) saturate instead of wrapping around.
      const double level = std::clamp(std::nearbyint((z - p.zMin) * p.k), 0.0, 255.0);
      pixel(p.H - r, col, static_cast<std::uint8_t>(255 - static_cast<int>(level)));
    }
  }
}
