/*
 * Tests the stereogram blender, which mixes each pixel of a picture toward one colour by a weight
 * that depends on the pixel's distance from a chosen point or line. Blending a black picture with
 * a white blender makes every channel equal the weight, so WeightMap turns any blender into a
 * readable map of its weights. The cases cover the distance of each effect, its rounding, the
 * weights for volume and inversion, 8-bit palette lookup, the size and depth checks, progress
 * reporting, and loading and saving the "Blending" ini section with hand-edited values held in
 * range.
 */
#include "engine/stereogram/blender.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/render_error.h"
#include "platform/ini_file.h"
#include "platform/palette.h"

namespace {

// The tests rely on a freshly sized 24-bit picture being all zero bytes, which is black.
TDIB Black24(int w, int h) {
  TDIB d;
  d.SetSize(w, h, 24);
  return d;
}

// Black blended with white: every channel of the result is the colour weight.
TDIB WeightMap(const TBlender& b, int w = 640, int h = 480) {
  TDIB d = Black24(w, h);
  // Source and destination are the same picture. With source 0 and white 255, each channel becomes
  // ((255 - a) * 0 + a * 255) / 255 = a, the weight.
  b.Blend(d, d);
  return d;
}

// Reads the first byte of pixel x; pixels are three bytes each, so x = 320 starts at byte 960 of
// the row.
int WeightAt(const TDIB& d, int x, int y) { return d.ScanLine(y)[3 * x]; }

// A white colour makes the result show the weight directly. The defaults of 50 put the reference
// point or line in the middle of the picture.
TBlender White(int effect, int volume, bool inverse = false, int hor = 50, int vert = 50) {
  TBlender b;
  b.Effect = effect;
  b.Volume = volume;
  b.Inverse = inverse;
  b.HorCoord = hor;
  b.VertCoord = vert;
  b.Color = MakeColor(255, 255, 255);
  return b;
}

// Effect 6 is the ellipse in the cases below; the settings section defaults to 5 instead, which
// the settings test checks.
TEST(BlenderTest, DefaultsAtCreation) {
  const TBlender b;
  EXPECT_TRUE(b.Preview);
  EXPECT_FALSE(b.Inverse);
  EXPECT_EQ(b.Volume, 50);
  EXPECT_EQ(b.HorCoord, 50);
  EXPECT_EQ(b.VertCoord, 50);
  EXPECT_EQ(b.Effect, 6);
  EXPECT_EQ(b.Color, 8388608u);
  EXPECT_EQ(b.ProgressBar, nullptr);
}

// Worked values on 640 x 480. For the circle at (0, 0) the distance is sqrt(320² + 240²) = 400.
// For the ellipse at (320, 0) it is sqrt(0.75 * 240²) = sqrt(43200) ≈ 207.8, which rounds to 208.
// For "Horizontal" at HorCoord 100 it is (100 - 100) * 639 div 100 = 0.
TEST(BlenderTest, DistancesOfEveryEffect) {
  struct Case {
    int effect, hor, vert, x, y, d;
  } cases[] = {
      {0, 50, 50, 639, 0, 319},  // "Horizontal": (100 - HorCoord) * x div 100
      {0, 100, 50, 639, 0, 0},   {1, 50, 50, 0, 7, 320},     // "Horizontal center"
      {1, 25, 50, 639, 7, 479},  {2, 50, 50, 7, 479, 239},   // "Vertical"
      {3, 50, 50, 7, 0, 240},                                // "Vertical center"
      {3, 50, 0, 7, 479, 479},   {4, 50, 50, 0, 0, 280},     // "Star"
      {5, 50, 50, 0, 0, 400},                                // "Circle"
      {5, 50, 50, 321, 241, 1},  {6, 50, 50, 0, 240, 277},   // "Ellipse": sqrt(0.75 * 320 * 320)
      {6, 50, 50, 320, 0, 208},  {17, 50, 50, 0, 240, 277},  // unknown effects draw the ellipse
      {-1, 50, 50, 320, 0, 208},
  };
  for (const Case& c : cases) {
    // Volume plays no part in Distance; only effect and coordinates vary.
    const TBlender b = White(c.effect, 50, false, c.hor, c.vert);
    EXPECT_EQ(b.Distance(c.x, c.y, 640, 480), c.d)
        << "effect " << c.effect << " at " << c.x << "," << c.y;
  }
}

// The centre is the integer percentage of each side: on 640 x 480, cx = 640 * 37 / 100 = 236 and
// cy = 480 * 61 / 100 = 292. std::nearbyint in the default rounding mode rounds halves to even.
TEST(BlenderTest, RoundDistancesMatchExtendedPrecision) {
  // The per-pixel rounding avoids the floating-point environment; it must agree with the
  // round-half-even of an extended-precision square root everywhere.
  for (auto [w, h] : {std::pair{640, 480}, {1024, 768}, {333, 101}, {7, 300}}) {
    for (int effect : {5, 6}) {
      const TBlender b = White(effect, 50, false, 37, 61);
      const int cx = w * 37 / 100, cy = h * 61 / 100;
      // The circle uses the plain squared distance. The ellipse scales it by h / w, which is 0.75
      // on 640 x 480, as in the ellipse cases above.
      const long double ratio = effect == 5 ? 1.0L : static_cast<long double>(h) / w;
      for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; ++x) {
          // The squared distance fits in int for these sizes: at most 1024² + 768² = 1638400 for
          // 1024 x 768.
          const long double n = static_cast<long double>((x - cx) * (x - cx) + (y - cy) * (y - cy));
          ASSERT_EQ(b.Distance(x, y, w, h), std::nearbyint(std::sqrt(ratio * n)))
              << w << "x" << h << " effect " << effect << " at " << x << "," << y;
        }
    }
  }
}

// The full-volume circle reaches 254 at both (320, 0) and the corner. Volume 50 gives 127 at (320,
// 0), and the centre keeps weight 0 unless the blend is inverted.
TEST(BlenderTest, WeightsOnAPicture) {
  struct Case {
    int effect, volume;
    bool inverse;
    int hor, x, y, weight;
  } cases[] = {
      {5, 100, false, 50, 320, 240, 0},  // centre untouched
      {5, 100, false, 50, 320, 0, 254},
      {5, 100, false, 50, 0, 0, 254},
      {5, 50, false, 50, 320, 0, 127},
      {5, 50, true, 50, 320, 240, 128},  // inverse: about one half at the centre
      {5, 50, true, 50, 320, 0, 0},
      {5, 100, true, 50, 0, 0, 128},    // inverse at full volume: one half everywhere
      {5, 0, false, 50, 0, 0, 0},       // volume 0 changes nothing
      {0, 50, false, 50, 639, 0, 168},  // "Horizontal"
      {0, 50, false, 50, 0, 100, 0},
      {1, 50, false, 50, 0, 9, 170},    // "Horizontal center"
      {2, 50, false, 50, 9, 479, 126},  // "Vertical"
      {3, 50, false, 50, 9, 0, 127},    // "Vertical center"
      {4, 50, false, 50, 0, 0, 148},    // "Star"
      {6, 50, false, 50, 0, 240, 146},  // "Ellipse"
      {6, 50, true, 50, 0, 240, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "effect " << c.effect << " volume " << c.volume << (c.inverse ? " inverse" : "")
                 << " at " << c.x << "," << c.y);
    // Each case builds its own 640 x 480 weight map. White mixes every channel alike, so all three
    // bytes of the pixel must hold the weight.
    const TDIB d = WeightMap(White(c.effect, c.volume, c.inverse, c.hor));
    EXPECT_EQ(WeightAt(d, c.x, c.y), c.weight);
    EXPECT_EQ(d.ScanLine(c.y)[3 * c.x + 1], c.weight);
    EXPECT_EQ(d.ScanLine(c.y)[3 * c.x + 2], c.weight);
  }
}

// With HorCoord 100 every "Horizontal" distance is 0. The bytes, patterned as i * 7 truncated to 8
// bits, must therefore come back unchanged, padding included.
TEST(BlenderTest, HorizontalAtFullCoordinateChangesNothing) {
  TDIB d = Black24(64, 48);
  for (std::size_t i = 0; i < d.Size(); ++i) d.Bits()[i] = static_cast<std::uint8_t>(i * 7);
  const TDIB before = d;
  White(0, 100, false, 100).Blend(d, d);
  EXPECT_EQ(d, before);
}

TEST(BlenderTest, MixesEachChannelWithTheColour) {
  TDIB s = Black24(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      std::uint8_t* p = s.ScanLine(y) + 3 * x;
      p[0] = 50, p[1] = 100, p[2] = 200;  // blue, green, red
    }
  // Circle at volume 50 has weight 127 at (320, 0), so the source keeps a factor of 255 - 127 =
  // 128 there.
  TBlender b = White(5, 50);
  b.Color = 8388608;  // navy
  TDIB d = Black24(640, 480);
  b.Blend(s, d);  // weight 127 at (320, 0)
  const std::uint8_t* p = d.ScanLine(0) + 3 * 320;
  // Blue mixes in the colour's part: (128 * 50 + 127 * 128) / 255 = 22656 / 255 = 88. Green gives
  // 12800 / 255 = 50 and red gives 25600 / 255 = 100.
  EXPECT_EQ(p[0], (128 * 50 + 127 * 128) / 255);
  EXPECT_EQ(p[1], (128 * 100) / 255);
  EXPECT_EQ(p[2], (128 * 200) / 255);
  // At the centre the weight is 0, so the source colour passes through. MakeColor takes red first,
  // while memory holds blue, green, red.
  EXPECT_EQ(d.PixelColor(320, 240), MakeColor(200, 100, 50));
}

// The 8-bit path mixes the source's table colour with the blend colour, then stores the nearest
// entry of the destination's own table. The source is blended into the grey picture first, before
// the in-place blend changes it, and both expectations are computed from the saved original.
TEST(BlenderTest, EightBitTakesNearestEntryOfDestinationTable) {
  TColorTable table{};
  std::mt19937 rng(7);
  for (auto& q : table) q = QuadOf(static_cast<TColor>(rng() & 0xFFFFFF));
  TDIB s;
  s.SetColorTable(table);
  s.SetSize(40, 30, 8);
  for (std::size_t i = 0; i < s.Size(); ++i) s.Bits()[i] = static_cast<std::uint8_t>(rng());
  const TDIB original = s;
  const TBlender b = White(5, 80);
  // Into a picture with another table, and in place.
  TDIB grey;
  grey.SetColorTable(GreyRamp());
  grey.SetSize(40, 30, 8);
  b.Blend(s, grey);
  b.Blend(s, s);
  EXPECT_EQ(s.ColorTable(), table);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      // Recomputes the weight the blender used through its own Weight and Distance, so the
      // expectation follows any change to the weight formula.
      const int a = b.Weight(b.Distance(x, y, 40, 30), 40, 30);
      const TRGBQuad& q = table[original.ScanLine(y)[x]];
      const int r = ((255 - a) * q.rgbRed + a * 255) / 255;
      const int g = ((255 - a) * q.rgbGreen + a * 255) / 255;
      const int bl = ((255 - a) * q.rgbBlue + a * 255) / 255;
      ASSERT_EQ(s.ScanLine(y)[x], NearestPaletteIndex(table, r, g, bl)) << x << "," << y;
      ASSERT_EQ(grey.ScanLine(y)[x], NearestPaletteIndex(GreyRamp(), r, g, bl));
    }
}

TEST(BlenderTest, AllEffectsBothDepthsStayInRange) {
  // Every effect blends without touching the centre pixel (weight 0) and reaches colour at the
  // corners; 8-bit and 24-bit give the same weights.
  for (int effect = 0; effect <= 6; ++effect) {
    SCOPED_TRACE(effect);
    // For "Horizontal" and "Vertical", coordinates of 0 put the zero-distance line at the left or
    // top edge. For example, (100 - 0) * x div 100 = x is 0 at column 0, so the unchanged pixel is
    // (0, 0) instead of the middle.
    const TBlender b = White(effect, 100, false, effect == 0 || effect == 2 ? 0 : 50,
                             effect == 0 || effect == 2 ? 0 : 50);
    const TDIB d24 = WeightMap(b, 64, 48);
    TDIB d8;
    d8.SetColorTable(GreyRamp());
    d8.SetSize(64, 48, 8);
    b.Blend(d8, d8);
    const int cx = (effect == 0 || effect == 2) ? 0 : 32,
              cy = (effect == 0 || effect == 2) ? 0 : 24;
    EXPECT_EQ(WeightAt(d24, cx, cy), 0);
    EXPECT_GT(WeightAt(d24, 63, 47), 0);
    // Blending black with white at 8 bits must store an index equal to the 24-bit weight, so both
    // depths agree through the grey table.
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_EQ(d8.ScanLine(y)[x], WeightAt(d24, x, y));
  }
}

// A 1 x 50, 50 x 1 or 1 x 1 picture without inversion is neither blended in place nor changed when
// copied to another destination.
TEST(BlenderTest, TinyPicturesWithoutInversionAreLeftAlone) {
  for (auto [w, h] : {std::pair{1, 50}, {50, 1}, {1, 1}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    TDIB s = Black24(w, h);
    for (int y = 0; y < h; ++y) std::fill_n(s.ScanLine(y), 3 * w, 90);  // padding stays 0
    const TDIB before = s;
    TBlender b = White(5, 100);
    b.Blend(s, s);
    EXPECT_EQ(s, before);
    TDIB d = Black24(w, h);
    b.Blend(s, d);
    EXPECT_EQ(d, before);  // a separate destination gets the unblended picture
    b.Inverse = true;      // with inversion the effect is defined (R taken as 1)
    b.Blend(s, d);
    EXPECT_NE(d, before);
  }
}

// The source must have the destination's depth and be at least as large; depth 32 is refused
// outright.
TEST(BlenderTest, RefusesMismatchedPictures) {
  const TBlender b;
  TDIB d24 = Black24(10, 10), small = Black24(9, 10), s8;
  s8.SetSize(10, 10, 8);
  EXPECT_THROW(b.Blend(s8, d24), TRenderError);
  EXPECT_THROW(b.Blend(small, d24), TRenderError);
  TDIB d32;
  d32.SetSize(10, 10, 32);
  EXPECT_THROW(b.Blend(d32, d32), TRenderError);
  TDIB big = Black24(20, 20);
  EXPECT_NO_THROW(b.Blend(big, d24));  // a larger source is fine
}

// Records each SetProgress value and counts each ProcessMessages call, so the test can check both.
struct TProgressLog : TQuietHost {
  std::vector<int> positions;
  int pumps = 0;
  void SetProgress(int p) override { positions.push_back(p); }
  void ProcessMessages() override { ++pumps; }
};

// Preview is on by default and then nothing is reported. With preview off, an 8 x 4 picture gives
// 0, 25, 50, 75 and four pumps, one per row at y * 100 / 4, then a final 0.
TEST(BlenderTest, ProgressOnlyOutsidePreview) {
  TProgressLog log;
  TBlender b;
  b.ProgressBar = &log;
  TDIB d = Black24(8, 4);
  b.Blend(d, d);
  EXPECT_TRUE(log.positions.empty());
  EXPECT_EQ(log.pumps, 0);
  b.Preview = false;
  b.Blend(d, d);
  EXPECT_EQ(log.positions, (std::vector<int>{0, 25, 50, 75, 0}));
  EXPECT_EQ(log.pumps, 4);
  b.ProgressBar = nullptr;  // no bar: nothing to report to
  EXPECT_NO_THROW(b.Blend(d, d));
}

TEST(BlenderTest, SettingsSection) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("blender_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "Dotweave.cfg").string();
  {
    TIniFile ini(path);
    TBlender b;
    // Set to a non-default value so that the expected 5 proves the load overwrote it from the
    // empty section.
    b.Effect = 0;
    LoadBlending(ini, b);
    EXPECT_EQ(b.Volume, 50);
    EXPECT_EQ(b.VertCoord, 50);
    EXPECT_EQ(b.HorCoord, 50);
    EXPECT_FALSE(b.Inverse);
    EXPECT_EQ(b.Color, 8388608u);
    EXPECT_EQ(b.Effect, 5);  // the settings default differs from the blender's own
    b.Volume = 70, b.VertCoord = 10, b.HorCoord = 90, b.Inverse = true, b.Color = 16777215;
    b.Effect = 3;
    SaveBlending(ini, b);
  }
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadInteger("Blending", "Color", 0), 16777215);
  TBlender b;
  LoadBlending(ini, b);
  EXPECT_EQ(b.Volume, 70);
  EXPECT_EQ(b.VertCoord, 10);
  EXPECT_EQ(b.HorCoord, 90);
  EXPECT_TRUE(b.Inverse);
  EXPECT_EQ(b.Effect, 3);
  std::filesystem::remove_all(dir);
}

// A hand-edited section is held in the dialog's ranges, so the blender's arithmetic stays sound.
TEST(BlenderTest, HostileSettingsAreHeldInRange) {
  // The expected values show the clamps: volume and coordinates to 0..100, effect to 0..6 (-1
  // gives 0, 99 gives 6) and colour to 0..0xFFFFFF (-1 gives 0, 0x7FFFFFFF gives 0xFFFFFF). A
  // value that does not parse as an int, such as "abc" or 0xFFFFFFFFFF, keeps the default 50.
  struct Case {
    const char* text;
    int volume, vert, hor, effect;
    TColor color;
  } cases[] = {
      {"Volume=100000\nVertCoord=2147483647", 100, 100, 50, 5, 8388608},
      {"Volume=-5\nHorCoord=-2147483648\nEffect=-1", 0, 50, 0, 0, 8388608},
      {"Effect=99\nColor=-1", 50, 50, 50, 6, 0},
      {"Color=0x7FFFFFFF\nVolume=0xFFFFFFFFFF", 50, 50, 50, 5, 0xFFFFFF},
      {"Volume=abc\nEffect=2", 50, 50, 50, 2, 8388608},
  };
  for (const Case& c : cases) {
    TBlender b;
    // The section is parsed from memory, so no file is involved.
    LoadBlending(TIniFile::FromText(std::string("[Blending]\n") + c.text), b);
    EXPECT_EQ(b.Volume, c.volume) << c.text;
    EXPECT_EQ(b.VertCoord, c.vert) << c.text;
    EXPECT_EQ(b.HorCoord, c.hor) << c.text;
    EXPECT_EQ(b.Effect, c.effect) << c.text;
    EXPECT_EQ(b.Color, c.color) << c.text;
  }
}

}  // namespace
