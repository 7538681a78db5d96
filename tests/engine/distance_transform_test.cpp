#include "engine/masks/distance_transform.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace {

// The nearest outside pixel by trying them all, the ring just beyond the grid included.
std::vector<std::uint32_t> BruteForce(const std::vector<std::uint8_t>& inside, int w, int h) {
  std::vector<std::uint32_t> out(inside.size(), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!inside[y * w + x]) continue;
      long best = LONG_MAX;
      for (int v = -1; v <= h; ++v)
        for (int u = -1; u <= w; ++u) {
          const bool beyond = u < 0 || v < 0 || u >= w || v >= h;
          if (!beyond && inside[v * w + u]) continue;
          best = std::min(best, static_cast<long>(u - x) * (u - x) + static_cast<long>(v - y) * (v - y));
        }
      out[y * w + x] = static_cast<std::uint32_t>(best);
    }
  return out;
}

TEST(DistanceTransformTest, MatchesTheNearestOutsidePixelFoundByBruteForce) {
  struct Case {
    const char* name;
    int w, h;
    int fillPercent;  // share of inside pixels, scattered with a fixed seed
  };
  const Case cases[] = {
      {"sparse", 23, 17, 20},  {"dense", 31, 19, 85},     {"all inside", 12, 9, 100},
      {"one row", 40, 1, 90},  {"one column", 1, 33, 90}, {"all outside", 8, 8, 0},
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    std::vector<std::uint8_t> inside(c.w * c.h);
    for (auto& p : inside) p = static_cast<int>(random() % 100) < c.fillPercent;
    EXPECT_EQ(SquaredDistanceToOutside(inside, c.w, c.h), BruteForce(inside, c.w, c.h)) << c.name;
  }
}

TEST(DistanceTransformTest, ABlockFarFromTheBorderHasTheDistanceOfItsRing) {
  // A 9 x 9 block inside a 15 x 15 grid: the centre is 5 pixels from the outside.
  const int n = 15;
  std::vector<std::uint8_t> inside(n * n, 0);
  for (int y = 3; y < 12; ++y)
    for (int x = 3; x < 12; ++x) inside[y * n + x] = 1;
  const auto d = SquaredDistanceToOutside(inside, n, n);
  EXPECT_EQ(d[7 * n + 7], 25u);
  EXPECT_EQ(d[3 * n + 3], 1u);
  EXPECT_EQ(d[0], 0u);
}

TEST(DistanceTransformTest, AnEmptyGridGivesNothing) {
  EXPECT_TRUE(SquaredDistanceToOutside({}, 0, 5).empty());
}

}  // namespace
