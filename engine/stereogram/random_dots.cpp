/*
 * Builds random-dot pattern strips and the palettes behind them. MakeRandomPattern fills a small
 * picture holding one pixel per dot through FillRandomDots, then enlarges it by copying each pixel
 * into a square block of PatternImage. FillRandomDots puts white in place of an empty colour list,
 * gives an 8-bit picture the palette from MakeDotPalette, and then fills it plainly or as a
 * gradient. Every random value comes from the one TRandom passed in, drawn in a fixed order.
 */
#include "engine/stereogram/random_dots.h"

#include <algorithm>
#include <cstring>

#include "engine/core/render_limits.h"

namespace {

const std::vector<TColor>& NonEmpty(const std::vector<TColor>& colours) {
  // Static, so the returned reference stays valid after the call; callers keep it as a const
  // reference.
  static const std::vector<TColor> white{MakeColor(255, 255, 255)};
  return colours.empty() ? white : colours;
}

// Per channel (a * (n - t) + b * t) div n.
TColor Mix(TColor a, TColor b, int n, int t) {
  // Example: n=4, t=1, ca=0, cb=200 gives (0*3 + 200*1)/4 = 50; t=0 returns a unchanged. n must
  // not be zero, and both callers force it to at least 1.
  auto mix = [&](int ca, int cb) { return (ca * (n - t) + cb * t) / n; };
  return MakeColor(mix(ColorR(a), ColorR(b)), mix(ColorG(a), ColorG(b)), mix(ColorB(a), ColorB(b)));
}

void FillPlain(const std::vector<TColor>& colours, TDIB& picture, TRandom& random) {
  const int n = static_cast<int>(colours.size());
  for (int y = 0; y < picture.Height(); ++y) {
    std::uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      if (picture.BitCount() == 8) {
        // Entry 255 is never drawn.
        row[x] = static_cast<std::uint8_t>(random.RandomInt(255));
      } else {
        // n is at least 1 here, because FillRandomDots passes the list through NonEmpty first.
        const TColor c = colours[random.RandomInt(n)];
        row[3 * x] = static_cast<std::uint8_t>(ColorB(c));
        row[3 * x + 1] = static_cast<std::uint8_t>(ColorG(c));
        row[3 * x + 2] = static_cast<std::uint8_t>(ColorR(c));
      }
    }
  }
}

// One stretch of rows per pair of neighbouring colours; every dot darkens its row's colour by a
// random amount per channel.
void FillGradient(const std::vector<TColor>& colours, TDIB& picture, TRandom& random) {
  const int n = static_cast<int>(colours.size());
  // Example: height 100 with 3 colours gives rows 50. Row 75 is in stretch 1, halfway from
  // colours[1] to colours[2]. Rows left over after the last full stretch clamp both ends to the
  // last colour.
  int rows = n < 2 ? picture.Height() : picture.Height() / (n - 1);
  if (rows == 0) rows = 1;
  for (int y = 0; y < picture.Height(); ++y) {
    const int stretch = y / rows;
    const TColor c1 = colours[std::min(stretch, n - 1)];
    const TColor c2 = colours[std::min(stretch + 1, n - 1)];
    const TColor rowColour = Mix(c1, c2, rows, y % rows);
    std::uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      // Three draws per pixel, blue then green then red. This order is part of the sequence that
      // fixes the dots.
      const int b = random.RandomInt(ColorB(rowColour));
      const int g = random.RandomInt(ColorG(rowColour));
      const int r = random.RandomInt(ColorR(rowColour));
      if (picture.BitCount() == 8) {
        // Matches against the palette FillRandomDots set on this picture just before filling.
        row[x] = picture.NearestIndex(r, g, b);
      } else {
        row[3 * x] = static_cast<std::uint8_t>(b);
        row[3 * x + 1] = static_cast<std::uint8_t>(g);
        row[3 * x + 2] = static_cast<std::uint8_t>(r);
      }
    }
  }
}

}  // namespace

TColorTable MakeDotPalette(const std::vector<TColor>& list, bool gradient, TRandom& random) {
  const std::vector<TColor>& colours = NonEmpty(list);
  const int n = static_cast<int>(colours.size());
  TColorTable table{};
  if (!gradient) {
    // Draws 256 times, once per entry; the gradient branch below draws nothing.
    for (TRGBQuad& entry : table) entry = QuadOf(colours[random.RandomInt(n)]);
    return table;
  }
  // Example: 3 colours give step 16, so i=20 mixes colours[1] toward colours[2] by 4/16. With more
  // than 33 colours, step falls to 1 and only the first 32 colours are used.
  int step = n >= 2 ? 32 / (n - 1) : 32;
  if (step == 0) step = 1;
  for (int i = 0; i < 32; ++i) {
    const int a = std::min(i / step, n - 1), b = std::min(i / step + 1, n - 1);
    const TColor c = Mix(colours[a], colours[b], step, i % step);
    // Entry 8i+j holds the colour divided by j+1: for a channel of 200, j=1 gives 100 and j=7
    // gives 25.
    for (int j = 0; j < 8; ++j)
      table[8 * i + j] =
          QuadOf(MakeColor(ColorR(c) / (j + 1), ColorG(c) / (j + 1), ColorB(c) / (j + 1)));
  }
  return table;
}

bool DotsAreOneColour(const TStereoParams& params) {
  const std::vector<TColor>& colours = NonEmpty(params.Colors);
  return params.Randm && !params.UseGradient &&
         std::all_of(colours.begin(), colours.end(),
                     [&colours](TColor c) { return c == colours.front(); });
}

void FillRandomDots(const std::vector<TColor>& list, TDIB& picture, bool gradient,
                    TRandom& random) {
  if (picture.BitCount() != 8 && picture.BitCount() != 24) return;
  const std::vector<TColor>& colours = NonEmpty(list);
  if (picture.BitCount() == 8) picture.SetColorTable(MakeDotPalette(colours, gradient, random));
  if (gradient)
    FillGradient(colours, picture, random);
  else
    FillPlain(colours, picture, random);
}

void MakeRandomPattern(TEngine& engine) {
  const TStereoParams& p = engine.Params;
  const int bits = RenderBitCount(p);
  const int width = RenderBase(p), height = std::max(1, p.PHeight);
  // A hand-edited DotNum of 0 or less counts as one dot per pixel column.
  const int dot = p.DotNum > 0 ? std::max(1, p.PWidth / p.DotNum) : 1;
  TDIB small;
  small.SetSize(std::max(1, width / dot), std::max(1, height / dot), bits);
  engine.PatternImage = TDIB();
  engine.PatternImage.SetSize(width, height, bits);
  FillRandomDots(p.Colors, small, p.UseGradient, engine.Random);

  const std::size_t bytes = static_cast<std::size_t>(bits / 8);
  for (int y = 0; y < height; ++y) {
    // The min clamps cover the remainder when the size is not a multiple of dot: width 10 with dot
    // 4 makes small 2 wide, and columns 8 and 9 reuse column 1.
    const std::uint8_t* src = small.ScanLine(std::min(y / dot, small.Height() - 1));
    std::uint8_t* dst = engine.PatternImage.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      const int sx = std::min(x / dot, small.Width() - 1);
      std::memcpy(dst + bytes * x, src + bytes * sx, bytes);
    }
  }
  // Copied after the fill, because FillRandomDots set the 8-bit dot palette on small, not on
  // PatternImage.
  engine.PatternImage.SetColorTable(small.ColorTable());
}
