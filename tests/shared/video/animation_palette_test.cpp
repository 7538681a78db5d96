// One colour table for a whole GIF animation: exact for few colours, chosen from every frame
// for many.
#include "shared/video/animation_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using TPixels = std::vector<std::uint8_t>;  // packed BGR

// A ramp of `count` colours along one channel (0 blue, 1 green, 2 red), others fixed.
TPixels Ramp(int channel, int count) {
  TPixels p;
  for (int i = 0; i < count; ++i) {
    std::uint8_t bgr[3] = {30, 60, 90};
    bgr[channel] = static_cast<std::uint8_t>(i * 255 / std::max(count - 1, 1));
    p.insert(p.end(), bgr, bgr + 3);
  }
  return p;
}

// The largest channel difference between pixels and the table entries they map to.
int WorstError(TAnimationPalette& palette, const TColorTable& table, const TPixels& pixels) {
  std::vector<std::uint8_t> indices(pixels.size() / 3);
  palette.Map(pixels.data(), indices.size(), indices.data());
  int worst = 0;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const TRGBQuad& q = table[indices[i]];
    worst = std::max({worst, std::abs(q.rgbBlue - pixels[3 * i]),
                      std::abs(q.rgbGreen - pixels[3 * i + 1]),
                      std::abs(q.rgbRed - pixels[3 * i + 2])});
  }
  return worst;
}

TEST(AnimationPalette, FewColoursOverAllFramesAreKeptExactly) {
  TAnimationPalette palette;
  const TPixels first = Ramp(0, 128), second = Ramp(2, 128);  // 255 colours together
  palette.Add(first.data(), first.size() / 3);
  palette.Add(second.data(), second.size() / 3);
  const TColorTable& table = palette.Build();
  EXPECT_TRUE(palette.Exact());
  EXPECT_EQ(WorstError(palette, table, first), 0);
  EXPECT_EQ(WorstError(palette, table, second), 0);
}

// Frames of different colours share the table: the last frame's colours are not crowded out by
// the first one's, and nothing is far from its entry.
TEST(AnimationPalette, ManyColoursGetOneTableChosenFromEveryFrame) {
  TAnimationPalette palette;
  const TPixels reds = Ramp(2, 256), blues = Ramp(0, 256), greens = Ramp(1, 256);
  for (const TPixels* frame : {&reds, &reds, &reds, &blues, &greens}) palette.Add(frame->data(), 256);
  const TColorTable& table = palette.Build();
  EXPECT_FALSE(palette.Exact());
  for (const TPixels* frame : {&reds, &blues, &greens})
    EXPECT_LE(WorstError(palette, table, *frame), 12);
}

}  // namespace
