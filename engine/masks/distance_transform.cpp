#include "engine/masks/distance_transform.h"

#include <algorithm>
#include <cstddef>

namespace {

// Distance to the nearest outside pixel within the column, rows handled whole so memory is read
// in order; the rows above and below the grid are outside.
std::vector<std::uint32_t> ColumnDistances(const std::vector<std::uint8_t>& inside, int width,
                                           int height) {
  const std::size_t w = static_cast<std::size_t>(width);
  std::vector<std::uint32_t> g(w * height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = inside.data() + y * w;
    std::uint32_t* row = g.data() + y * w;
    const std::uint32_t* above = y > 0 ? row - w : nullptr;
    for (std::size_t x = 0; x < w; ++x) row[x] = in[x] ? (above ? above[x] : 0) + 1 : 0;
  }
  // The last row's nearest outside pixel below is the one just past the grid.
  for (int y = height - 1; y >= 0; --y) {
    std::uint32_t* row = g.data() + y * w;
    const std::uint32_t* below = y + 1 < height ? row + w : nullptr;
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint32_t fromBelow = (below ? below[x] : 0) + 1;
      if (row[x] > fromBelow) row[x] = fromBelow;
    }
  }
  return g;
}

// One row: out[q] = min over p of (q - p)^2 + g[p]^2, with g = 0 just beyond both ends (outside).
// `f` holds n + 2 values (the ends included, shifted by one), `v` n + 2 and `z` n + 3 entries.
void RowTransform(const std::uint32_t* g, int n, std::uint32_t* out, double* f, int* v, double* z) {
  f[0] = f[n + 1] = 0.0;
  for (int p = 0; p < n; ++p) f[p + 1] = static_cast<double>(g[p]) * g[p];
  // Positions are shifted by one: 0 is the pixel before the row, n + 1 the one after it.
  int k = 0;
  v[0] = 0;
  z[0] = -1e300;
  z[1] = 1e300;
  for (int q = 1; q <= n + 1; ++q) {
    const double fq = f[q] + static_cast<double>(q) * q;
    double s;
    for (;;) {
      const int p = v[k];
      s = (fq - (f[p] + static_cast<double>(p) * p)) / (2.0 * (q - p));
      if (s > z[k]) break;
      --k;
    }
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = 1e300;
  }
  k = 0;
  for (int q = 1; q <= n; ++q) {
    while (z[k + 1] < q) ++k;
    const double dq = q - v[k];
    out[q - 1] = static_cast<std::uint32_t>(dq * dq + f[v[k]]);
  }
}

}  // namespace

std::vector<std::uint32_t> SquaredDistanceToOutside(const std::vector<std::uint8_t>& inside,
                                                    int width, int height,
                                                    const std::function<void()>& eachRow) {
  if (width <= 0 || height <= 0) return {};
  std::vector<std::uint32_t> g = ColumnDistances(inside, width, height);
  std::vector<int> v(width + 2);
  std::vector<double> f(width + 2), z(width + 3);
  std::vector<std::uint32_t> row(width);
  for (int y = 0; y < height; ++y) {
    if (eachRow) eachRow();
    std::uint32_t* line = g.data() + static_cast<std::size_t>(y) * width;
    RowTransform(line, width, row.data(), f.data(), v.data(), z.data());
    std::copy(row.begin(), row.end(), line);
  }
  return g;
}
