/*
 * Tests the picture class: sizing and row padding, reading pixels at every depth, mirroring,
 * equality, filling with black and blurring. Pictures come from RandomPicture and RandomTable,
 * which seed the test support's generator, so each seed always gives the same bytes. Results are
 * compared through ColoursOf, and SlowMean serves as the plain reference for what Blur must
 * produce.
 */
#include "platform/dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "test_support.h"

using namespace testsupport;

namespace {

// Each of the table's entries gets a colour from the low 24 bits of the next random number.
TColorTable RandomTable(std::uint32_t seed) {
  Lcg rng(seed);
  TColorTable t{};
  for (auto& q : t) q = QuadOf(rng.Next() & 0xFFFFFF);
  return t;
}

// A picture of the given depth with random bytes (padding left zero).
TDIB RandomPicture(int w, int h, int bits, std::uint32_t seed) {
  Lcg rng(seed);
  TDIB dib;
  // The table takes seed + 1 so that it does not repeat the pixel bytes' sequence; it is set
  // before SetSize, which keeps it.
  dib.SetColorTable(RandomTable(seed + 1));
  dib.SetSize(w, h, bits);
  // Only the bytes holding pixels are filled, rounded up to whole bytes: 5 pixels at 4 bits give
  // (20 + 7) / 8 = 3 bytes, and the row's padding stays as SetSize zeroed it.
  const std::size_t used = (static_cast<std::size_t>(w) * bits + 7) / 8;
  for (int y = 0; y < h; ++y)
    for (std::size_t i = 0; i < used; ++i)
      dib.ScanLine(y)[i] = static_cast<std::uint8_t>(rng.Next());
  return dib;
}

TEST(DibTest, SetSizeKeepsTheTableAndZeroesPixels) {
  TDIB dib;
  const TColorTable table = RandomTable(1);
  dib.SetColorTable(table);
  dib.SetSize(3, 2, 8);
  dib.ScanLine(1)[2] = 9;
  // 5 pixels of 3 bytes make 15 bytes, padded to a stride of 16; the earlier pixel written at 8
  // bits must not survive.
  dib.SetSize(5, 4, 24);
  EXPECT_EQ(dib.ColorTable(), table);
  EXPECT_EQ(dib.WidthBytes(), 16u);
  for (std::size_t i = 0; i < dib.Size(); ++i) ASSERT_EQ(dib.Bits()[i], 0);
  // Clear empties the pixels but keeps the colour table.
  dib.Clear();
  EXPECT_TRUE(dib.Empty());
  EXPECT_EQ(dib.ColorTable(), table);
}

// A new size of the same byte count keeps the memory but never the old pixels, large pictures
// (kernel pages) and small ones alike.
TEST(DibTest, SetSizeOfTheSameBytesReusesTheMemoryZeroed) {
  // Each pair has equal byte counts: 4000 pixels at 8 bits and 1000 at 32 are both 4000 bytes a
  // row, and 16 at 8 bits and 4 at 32 are both 16.
  struct Case {
    int w, h, bits, w2, h2, bits2;
  } cases[] = {{8, 4, 8, 8, 4, 8},
               {2000, 1000, 24, 2000, 1000, 24},
               {4000, 1000, 8, 1000, 1000, 32},
               {16, 4, 8, 4, 4, 32}};
  for (const Case& c : cases) {
    TDIB dib;
    dib.SetSize(c.w, c.h, c.bits);
    // A nonzero pattern, so that any byte not zeroed by the second SetSize is seen.
    std::memset(dib.Bits(), 0x5A, dib.Size());
    const std::uint8_t* before = dib.Bits();
    dib.SetSize(c.w2, c.h2, c.bits2);
    // An unchanged pointer shows that the memory was reused rather than allocated anew.
    EXPECT_EQ(dib.Bits(), before) << c.w << "x" << c.h;
    EXPECT_EQ(dib.Width(), c.w2);
    EXPECT_EQ(dib.BitCount(), c.bits2);
    for (std::size_t i = 0; i < dib.Size(); ++i) ASSERT_EQ(dib.Bits()[i], 0) << c.w << " at " << i;
  }
}

TEST(DibTest, RowsArePaddedToFourBytes) {
  struct Case {
    int width, bits;
    std::size_t stride;
  } cases[] = {{1, 1, 4},  {33, 1, 8}, {9, 4, 8},  {3, 8, 4},   {5, 8, 8},
               {1, 16, 4}, {3, 16, 8}, {1, 24, 4}, {3, 24, 12}, {2, 32, 8}};
  for (const auto& c : cases) {
    TDIB dib;
    dib.SetSize(c.width, 2, c.bits);
    EXPECT_EQ(dib.WidthBytes(), c.stride) << c.width << "x" << c.bits;
    EXPECT_EQ(dib.Size(), 2 * c.stride);
  }
}

TEST(DibTest, SetSizeRejectsBadArguments) {
  TDIB dib;
  EXPECT_THROW(dib.SetSize(-1, 2, 8), std::invalid_argument);
  // 12 is not an accepted depth; 70000 by 70000 at 24 bits comes to about 14.7 billion bytes,
  // which is refused with length_error.
  EXPECT_THROW(dib.SetSize(2, 2, 12), std::invalid_argument);
  EXPECT_THROW(dib.SetSize(70000, 70000, 24), std::length_error);
}

TEST(DibTest, PixelColorAtEveryDepth) {
  TColorTable table{};
  table[0] = QuadOf(MakeColor(1, 2, 3));
  table[1] = QuadOf(MakeColor(4, 5, 6));
  table[3] = QuadOf(MakeColor(7, 8, 9));
  table[10] = QuadOf(MakeColor(10, 11, 12));
  table[200] = QuadOf(MakeColor(13, 14, 15));
  struct Case {
    int bits;
    std::vector<std::uint8_t> row;
    std::vector<TColor> expected;
  } cases[] = {
      {1, {0xA0}, {MakeColor(4, 5, 6), MakeColor(1, 2, 3), MakeColor(4, 5, 6)}},
      {4, {0x3A, 0x00}, {MakeColor(7, 8, 9), MakeColor(10, 11, 12), MakeColor(1, 2, 3)}},
      {8, {200, 3, 0}, {MakeColor(13, 14, 15), MakeColor(7, 8, 9), MakeColor(1, 2, 3)}},
      {16,
       {0x00, 0x7C, 0x21, 0x04, 0xFF, 0x7F},  // 5-5-5, low bits blue
       {MakeColor(255, 0, 0), MakeColor(8, 8, 8), MakeColor(255, 255, 255)}},
      {24,
       {3, 2, 1, 0, 0, 255, 9, 9, 9},
       {MakeColor(1, 2, 3), MakeColor(255, 0, 0), MakeColor(9, 9, 9)}},
      {32,
       {3, 2, 1, 77, 0, 0, 255, 0, 9, 9, 9, 1},
       {MakeColor(1, 2, 3), MakeColor(255, 0, 0), MakeColor(9, 9, 9)}},
  };
  for (const auto& c : cases) {
    TDIB dib;
    dib.SetColorTable(table);
    dib.SetSize(3, 1, c.bits);
    std::copy(c.row.begin(), c.row.end(), dib.ScanLine(0));
    EXPECT_EQ(ColoursOf(dib)[0], c.expected) << c.bits << " bits";
    // Converting to 24 bits must keep every colour.
    EXPECT_EQ(ColoursOf(dib.ToTrueColor()), ColoursOf(dib)) << c.bits << " bits";
    EXPECT_EQ(dib.ToTrueColor().BitCount(), 24);
  }
}

// At 1 and 4 bits several pixels share a byte, so mirroring has to move values within bytes; on a
// width of 5, x maps to 4 - x.
TEST(DibTest, MirrorsAtEveryDepth) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    const TDIB original = RandomPicture(5, 3, bits, static_cast<std::uint32_t>(bits));
    const auto colours = ColoursOf(original);
    TDIB lr = original;
    lr.MirrorLeftRight();
    TDIB tb = original;
    tb.MirrorTopBottom();
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        ASSERT_EQ(lr.PixelColor(x, y), colours[y][4 - x]) << bits << " bits";
        ASSERT_EQ(tb.PixelColor(x, y), colours[2 - y][x]) << bits << " bits";
      }
    lr.MirrorLeftRight();
    EXPECT_EQ(ColoursOf(lr), colours);
  }
}

TEST(DibTest, FillBlackAndEquality) {
  TDIB a = RandomPicture(4, 3, 24, 5);
  TDIB b = a;
  EXPECT_EQ(a, b);
  // Row 2 is 12 bytes, so byte 11 is the red of its last pixel; one flipped bit breaks equality.
  b.ScanLine(2)[11] ^= 1;
  EXPECT_FALSE(a == b);
  b = a;
  TColorTable t = b.ColorTable();
  t[7].rgbRed ^= 1;
  b.SetColorTable(t);
  EXPECT_FALSE(a == b) << "the table is part of the picture";
  a.FillBlack();
  EXPECT_EQ(ColoursOf(a), std::vector<std::vector<TColor>>(3, std::vector<TColor>(4, 0)));
}

// Mean of each channel over the clipped square, integer division, computed the slow way.
TColor SlowMean(const TDIB& dib, int x, int y, int radius) {
  // Only pixels inside the picture are counted, so a corner at radius 1 averages 4 pixels; count
  // is never zero because (x, y) itself lies inside. The division truncates.
  int sum[3] = {0, 0, 0}, count = 0;
  for (int v = std::max(0, y - radius); v <= std::min(dib.Height() - 1, y + radius); ++v)
    for (int u = std::max(0, x - radius); u <= std::min(dib.Width() - 1, x + radius); ++u) {
      const TColor c = dib.PixelColor(u, v);
      sum[0] += ColorR(c), sum[1] += ColorG(c), sum[2] += ColorB(c);
      ++count;
    }
  return MakeColor(sum[0] / count, sum[1] / count, sum[2] / count);
}

TEST(DibTest, BlurTrueColourIsTheClippedBoxMean) {
  // Radius 7 exceeds the 6 by 5 picture, so every pixel must become the mean of the whole picture.
  for (int radius : {1, 2, 7}) {
    const TDIB original = RandomPicture(6, 5, 24, 9);
    TDIB dib = original;
    dib.Blur(radius);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x)
        ASSERT_EQ(dib.PixelColor(x, y), SlowMean(original, x, y, radius))
            << "radius " << radius << " at " << x << "," << y;
  }
}

// An 8-bit picture comes back with a grey ramp as its table, and each index is the integer mean of
// the three channel means.
TEST(DibTest, BlurEightBitGivesGreyMeans) {
  const TDIB original = RandomPicture(5, 4, 8, 13);
  TDIB dib = original;
  dib.Blur(1);
  EXPECT_EQ(dib.ColorTable(), GreyRamp());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      const TColor m = SlowMean(original, x, y, 1);
      ASSERT_EQ(dib.PixelValue(x, y),
                static_cast<std::uint32_t>((ColorR(m) + ColorG(m) + ColorB(m)) / 3));
    }
}

// A radius of zero or below, and depths of 16 and 4 bits, must leave the picture byte for byte as
// it was; so must a 1 by 1 picture.
TEST(DibTest, BlurLeavesOtherCasesAlone) {
  for (const auto& [bits, radius] :
       std::vector<std::pair<int, int>>{{24, 0}, {8, -1}, {16, 2}, {4, 1}}) {
    const TDIB original = RandomPicture(4, 4, bits, 3);
    TDIB dib = original;
    dib.Blur(radius);
    EXPECT_EQ(dib, original) << bits << " bits, radius " << radius;
  }
  TDIB single = RandomPicture(1, 1, 24, 4);
  const TDIB copy = single;
  single.Blur(3);
  EXPECT_EQ(single, copy);
}

}  // namespace
