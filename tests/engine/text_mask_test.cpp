/*
 * Checks MakeTextMask against HarfBuzz and FreeType run directly on the font file, index and size
 * the mask reports. Edge profiles are checked against brute-force distances to the outline.
 * Further tests cover fitting, line alignment, refusal messages, family substitution and synthetic
 * bold and italic. Depth is stored on a 16-bit scale where an 8-bit depth v appears as v * 257, so
 * 255 becomes 65535. Glyph X and Y are in 26.6 fixed point, 64 units to a pixel.
 */
#include "engine/masks/text_mask.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <set>

namespace {

TTextMaskSpec Spec(const std::string& text, int w = 400, int h = 200) {
  TTextMaskSpec spec;
  spec.Text = text;
  spec.Width = w;
  spec.Height = h;
  return spec;
}

struct TBox {
  // Starts inverted so the first inked pixel sets all four sides; on a mask without ink it stays
  // so and Width() comes out negative.
  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
  int Width() const { return x1 - x0 + 1; }
  int Height() const { return y1 - y0 + 1; }
};

// The box of the pixels that differ from the background.
TBox InkBox(const TTextMask& m, int background = 0) {
  TBox b;
  for (int y = 0; y < m.Height; ++y)
    for (int x = 0; x < m.Width; ++x)
      if (m.Depth[y * m.Width + x] != background * 257) {
        b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
      }
  return b;
}

// HarfBuzz on its own, on the font the mask used, at the size it used.
struct THbRun {
  std::vector<hb_glyph_info_t> info;
  std::vector<hb_glyph_position_t> pos;
};

THbRun ShapeAlone(const TTextMask& mask, const std::string& text) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  EXPECT_EQ(FT_New_Face(lib, mask.FontFile.c_str(), mask.FontIndex, &face), 0);
  // The char size is given in 26.6 units, hence * 64, at 72 dpi so that one point is one pixel,
  // the unit the mask's FontSize is compared in.
  FT_Set_Char_Size(face, 0, std::lround(mask.FontSize * 64), 72, 72);
  // The HarfBuzz font holds a reference on the face, which is why it is destroyed before
  // FT_Done_Face.
  hb_font_t* font = hb_ft_font_create_referenced(face);
  // The exact position comparison below depends on these load flags, since hinting and embedded
  // bitmaps change the advances HarfBuzz reads.
  hb_ft_font_set_load_flags(font, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
  hb_buffer_t* buffer = hb_buffer_create();
  // A length of -1 takes the text up to its terminating NUL, and the whole of it is the item to
  // shape.
  hb_buffer_add_utf8(buffer, text.c_str(), -1, 0, -1);
  // Direction and script are guessed from the text, so the Arabic case shapes right to left.
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
  // The infos and positions are copied out because those arrays belong to the buffer destroyed
  // next.
  THbRun run{{info, info + n}, {pos, pos + n}};
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return run;
}

unsigned CharGlyph(const TTextMask& mask, unsigned codepoint) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  FT_New_Face(lib, mask.FontFile.c_str(), mask.FontIndex, &face);
  // Returns 0 when the font has no glyph for the code point.
  const unsigned id = FT_Get_Char_Index(face, codepoint);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return id;
}

TEST(TextMaskTest, GlyphsStandWhereHarfBuzzPutsThem) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"ligature", "fi"},
      {"right to left, joined", "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85"},  // Arabic "salam"
      {"kerning and marks", "AVA\xc3\xa9"},
  };
  for (const Case& c : cases) {
    TTextMaskSpec spec = Spec(c.text);
    spec.FontSize = 64;
    const TTextMask mask = MakeTextMask(spec);
    const THbRun hb = ShapeAlone(mask, c.text);
    ASSERT_EQ(mask.Glyphs.size(), hb.info.size()) << c.name;
    // The first glyph's pen is recovered by removing its offset, so the centring offset the mask
    // applied need not be known. Each later pen then follows from the HarfBuzz advances alone.
    long penX = mask.Glyphs[0].X - hb.pos[0].x_offset;
    const long baseline = mask.Glyphs[0].Y + hb.pos[0].y_offset;
    for (std::size_t i = 0; i < hb.info.size(); ++i) {
      EXPECT_EQ(mask.Glyphs[i].GlyphId, hb.info[i].codepoint) << c.name << " glyph " << i;
      EXPECT_EQ(mask.Glyphs[i].X, penX + hb.pos[i].x_offset) << c.name << " glyph " << i;
      // The offset is subtracted because HarfBuzz y offsets point up while mask rows grow
      // downward.
      EXPECT_EQ(mask.Glyphs[i].Y, baseline - hb.pos[i].y_offset) << c.name << " glyph " << i;
      penX += hb.pos[i].x_advance;
    }
    EXPECT_FALSE(mask.MissingGlyphs) << c.name;
  }
}

TEST(TextMaskTest, FiBecomesOneLigatureGlyph) {
  TTextMaskSpec spec = Spec("fi");
  spec.FontSize = 64;
  const TTextMask mask = MakeTextMask(spec);
  ASSERT_EQ(mask.Glyphs.size(), 1u);
  // A ligature shows up as a glyph id different from that of a plain 'f'.
  EXPECT_NE(mask.Glyphs[0].GlyphId, CharGlyph(mask, 'f'));
}

TEST(TextMaskTest, ARightToLeftWordStartsAtTheRight) {
  TTextMaskSpec spec = Spec("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");  // Hebrew "shalom"
  spec.FontSize = 64;
  const TTextMask mask = MakeTextMask(spec);
  ASSERT_EQ(mask.Glyphs.size(), 4u);
  // Visual order: the first letter (cluster 0) is the rightmost glyph.
  EXPECT_EQ(mask.Glyphs.back().Cluster, 0u);
  EXPECT_EQ(mask.Glyphs.back().GlyphId, CharGlyph(mask, 0x5E9));
  EXPECT_GT(mask.Glyphs.back().X, mask.Glyphs.front().X);
}

TEST(TextMaskTest, TheInkLiesOnTheGlyphsPlaces) {
  // "I" is a plain bar: its ink starts at the glyph's left bearing and ends on the baseline.
  TTextMaskSpec spec = Spec("I");
  spec.FontSize = 100;
  const TTextMask mask = MakeTextMask(spec);
  ASSERT_EQ(mask.Glyphs.size(), 1u);
  const TBox ink = InkBox(mask);
  // Glyph coordinates are converted from 26.6 units to pixels.
  const double penX = mask.Glyphs[0].X / 64.0, baseline = mask.Glyphs[0].Y / 64.0;
  // ink.y1 + 1 is the lower edge of the bottom inked row, which must sit within a pixel of the
  // baseline.
  EXPECT_NEAR(ink.y1 + 1, baseline, 1.0);
  EXPECT_GT(ink.x0, penX);
  EXPECT_LT(ink.x0, penX + 20);
  // Centred on the mask.
  EXPECT_NEAR(ink.x0 + ink.x1, mask.Width - 1, 2);
  EXPECT_NEAR(ink.y0 + ink.y1, mask.Height - 1, 2);
}

// Brute-force distance from each text pixel to the nearest background pixel, the mask's own
// inside taken as the shape.
double BruteDistance(const std::vector<bool>& inside, int w, int h, int x, int y) {
  // The scan runs one pixel beyond each side, so the ring outside the mask counts as background
  // and text touching the border is 1 from it. The search is quadratic in the mask area, which is
  // why the masks here are small.
  double best = 1e9;
  for (int v = -1; v <= h; ++v)
    for (int u = -1; u <= w; ++u) {
      if (u >= 0 && v >= 0 && u < w && v < h && inside[v * w + u]) continue;
      best = std::min(best, std::hypot(u - x, v - y));
    }
  return best;
}

// The expected depth is background + (text - background) * rise(d, edge), scaled by 257. Bevel
// rises linearly to the edge, and round follows a quarter circle. For bevel 3 at d = 1 that is 255
// / 3 = 85, or 21845. The engraved case has text below the background, so its depth falls.
TEST(TextMaskTest, ProfilesFollowTheDistanceToTheOutline) {
  struct Case {
    const char* name;
    TEdgeProfile profile;
    int edge;
    int text, background;
    std::function<double(double d, double edge)> rise;
  };
  const auto bevel = [](double d, double e) { return std::min(d, e) / e; };
  const auto round = [](double d, double e) {
    const double u = 1 - std::min(d, e) / e;
    return std::sqrt(1 - u * u);
  };
  const Case cases[] = {
      {"bevel 3", TEdgeProfile::Bevel, 3, 255, 0, bevel},
      {"bevel 1", TEdgeProfile::Bevel, 1, 200, 20, bevel},
      {"round 4", TEdgeProfile::Round, 4, 255, 0, round},
      {"round whole stroke", TEdgeProfile::Round, 0, 255, 0, round},
      {"round engraved", TEdgeProfile::Round, 5, 10, 240, round},
  };
  for (const Case& c : cases) {
    TTextMaskSpec spec = Spec("Ho", 72, 40);
    spec.Profile = c.profile;
    spec.Edge = c.edge;
    spec.TextDepth = c.text;
    spec.BackgroundDepth = c.background;
    const TTextMask m = MakeTextMask(spec);
    const int w = m.Width, h = m.Height;
    std::vector<bool> inside(w * h);
    for (int i = 0; i < w * h; ++i) inside[i] = m.Depth[i] != c.background * 257;
    std::vector<double> d(w * h, 0);
    double widest = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (inside[y * w + x]) widest = std::max(widest, d[y * w + x] = BruteDistance(inside, w, h, x, y));
    // Edge 0 spreads the profile over the whole stroke, so the widest distance found inside the
    // text stands in for the edge.
    const double edge = c.edge > 0 ? c.edge : widest;
    int checked = 0;
    for (int i = 0; i < w * h; ++i) {
      if (!inside[i]) continue;
      const double expected = (c.background + (c.text - c.background) * c.rise(d[i], edge)) * 257;
      // The tolerance is one step on the 16-bit scale.
      ASSERT_NEAR(m.Depth[i], expected, 1.0) << c.name << " at " << i % w << "," << i / w;
      ++checked;
    }
    // Guards against a mask with too little ink making the loop pass trivially.
    EXPECT_GT(checked, 100) << c.name;
  }
}

// The default profile is flat, giving exactly two depths, 30 * 257 and 180 * 257.
TEST(TextMaskTest, FlatHasTwoLevelsAndRoundUsesSixteenBits) {
  TTextMaskSpec spec = Spec("Wave", 300, 120);
  spec.TextDepth = 180;
  spec.BackgroundDepth = 30;
  const TTextMask flat = MakeTextMask(spec);
  EXPECT_EQ(std::set<std::uint16_t>(flat.Depth.begin(), flat.Depth.end()),
            (std::set<std::uint16_t>{30 * 257, 180 * 257}));
  spec.Profile = TEdgeProfile::Round;
  const TTextMask round = MakeTextMask(spec);
  const std::set<std::uint16_t> levels(round.Depth.begin(), round.Depth.end());
  EXPECT_TRUE(std::any_of(levels.begin(), levels.end(), [](std::uint16_t v) { return v % 257; }))
      << "round depths between the 8-bit steps";
  // The 8-bit picture rounds each depth.
  const TDIB picture = TextMaskPicture(round);
  ASSERT_EQ(picture.BitCount(), 8);
  // Every 37th pixel is sampled; the 8-bit picture must equal Depth / 257 rounded.
  for (int i = 0; i < round.Width * round.Height; i += 37)
    EXPECT_EQ(picture.ScanLine(i / round.Width)[i % round.Width],
              std::lround(round.Depth[i] / 257.0));
}

// With no FontSize, the size is chosen so the ink spans 0.8 of the limiting side, within 3 pixels.
// An 800-wide mask gives about 640 pixels; two lines in a 120-high mask give about 96.
TEST(TextMaskTest, FitSpansFourFifthsOfTheWidthOrOfTheHeight) {
  struct Case {
    const char* name;
    std::string text;
    int w, h;
    bool widthLimits;
  };
  const Case cases[] = {
      {"wide mask", "Hello", 800, 400, true},
      {"two lines, flat mask", "Hi\nthere", 900, 120, false},
      {"tall mask", "Stereo", 300, 900, true},
  };
  for (const Case& c : cases) {
    const TTextMask m = MakeTextMask(Spec(c.text, c.w, c.h));
    const TBox ink = InkBox(m);
    if (c.widthLimits) {
      EXPECT_NEAR(ink.Width(), 0.8 * c.w, 3) << c.name;
      EXPECT_LE(ink.Height(), 0.8 * c.h + 2) << c.name;
    } else {
      EXPECT_NEAR(ink.Height(), 0.8 * c.h, 3) << c.name;
      EXPECT_LE(ink.Width(), 0.8 * c.w + 2) << c.name;
    }
  }
}

// Glyph 0 is the short line and glyphs 1 to 5 the long one. Centre alignment shifts the short line
// by half of the four extra advances, and right alignment by all four.
TEST(TextMaskTest, LinesAlignWithinTheWidestLine) {
  // Lines "I" and "IIIII": the pen of the short line's glyph against the long line's first pen.
  for (TTextAlign align : {TTextAlign::Left, TTextAlign::Center, TTextAlign::Right}) {
    TTextMaskSpec spec = Spec("I\nIIIII");
    spec.FontSize = 40;
    spec.Align = align;
    const TTextMask m = MakeTextMask(spec);
    ASSERT_EQ(m.Glyphs.size(), 6u);
    const long shortPen = m.Glyphs[0].X, longPen = m.Glyphs[1].X;
    const long advance = m.Glyphs[2].X - m.Glyphs[1].X;
    const long expected = align == TTextAlign::Left     ? 0
                          : align == TTextAlign::Right ? 4 * advance
                                                        : 2 * advance;
    EXPECT_NEAR(shortPen - longPen, expected, 1) << static_cast<int>(align);
    // The second line lies lower, at a larger Y.
    EXPECT_GT(m.Glyphs[1].Y, m.Glyphs[0].Y);
  }
}

// Each case spoils a valid 400x200 spec, and only a substring of what() is checked. "same depths"
// sets the background to 255, matching the default text depth. A fixed size of 300 is too large
// for 400x200.
TEST(TextMaskTest, BadInputIsRefusedWithAReason) {
  struct Case {
    const char* name;
    std::function<void(TTextMaskSpec&)> change;
    const char* message;
  };
  const Case cases[] = {
      {"empty", [](TTextMaskSpec& s) { s.Text.clear(); }, "empty"},
      {"only blanks", [](TTextMaskSpec& s) { s.Text = " \n\t "; }, "empty"},
      {"too narrow", [](TTextMaskSpec& s) { s.Width = 15; }, "outside 16 to 8192"},
      {"too tall", [](TTextMaskSpec& s) { s.Height = 8193; }, "outside 16 to 8192"},
      {"same depths", [](TTextMaskSpec& s) { s.BackgroundDepth = 255; }, "same depth"},
      {"depth beyond 255", [](TTextMaskSpec& s) { s.TextDepth = 256; }, "between 0 and 255"},
      {"negative font size", [](TTextMaskSpec& s) { s.FontSize = -3; }, "font size"},
      {"negative edge", [](TTextMaskSpec& s) { s.Edge = -1; }, "edge"},
      {"too large at a fixed size", [](TTextMaskSpec& s) { s.FontSize = 300; },
       "does not fit the mask 400x200"},
      // Bytes that are not UTF-8 would be drawn as replacement signs, control characters as
      // empty boxes.
      {"Latin-1", [](TTextMaskSpec& s) { s.Text = "Gr\xFC\xDF"; }, "not valid UTF-8"},
      {"cut sequence", [](TTextMaskSpec& s) { s.Text = "Hi \xE2\x82"; }, "not valid UTF-8"},
      {"overlong slash",
       [](TTextMaskSpec& s) {
         s.Text =
             "a\xC0\xAF"
             "b";
       },
       "not valid UTF-8"},
      {"surrogate", [](TTextMaskSpec& s) { s.Text = "\xED\xA0\x80"; }, "not valid UTF-8"},
      {"only controls", [](TTextMaskSpec& s) { s.Text = "\x01\x02\x1B"; }, "control character"},
      {"a bell among letters", [](TTextMaskSpec& s) { s.Text = "Hi\a"; }, "control character"},
      {"a C1 control", [](TTextMaskSpec& s) { s.Text = "Hi\xC2\x85"; }, "control character"},
      {"too long", [](TTextMaskSpec& s) { s.Text.assign(kMaxTextLength + 1, 'x'); },
       "longer than 1000 characters"},
      {"too long in CJK",
       [](TTextMaskSpec& s) {
         s.Text.clear();
         // kMaxTextLength + 1 characters of three bytes each, so the limit is shown to count
         // characters rather than bytes.
         for (int i = 0; i <= kMaxTextLength; ++i) s.Text += "\xE5\xAD\x97";  // U+5B57
       },
       "longer than 1000 characters"},
  };
  for (const Case& c : cases) {
    TTextMaskSpec spec = Spec("Hidden");
    c.change(spec);
    try {
      MakeTextMask(spec);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const TTextMaskError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.name << ": " << e.what();
    }
  }
}

// Case differences, a generic name and an empty family are not treated as substitutions; only an
// unknown family is. FontFamily is named in every case.
TEST(TextMaskTest, AMissingFamilyNamesTheFontUsedInstead) {
  struct Case {
    const char* family;
    bool substituted;
  };
  const Case cases[] = {{"DejaVu Sans", false}, {"dejavu sans", false}, {"sans-serif", false},
                        {"No Such Family Qx", true}, {"", false}};
  for (const Case& c : cases) {
    TTextMaskSpec spec = Spec("Abc");
    spec.Family = c.family;
    const TTextMask m = MakeTextMask(spec);
    EXPECT_EQ(m.FontSubstituted, c.substituted) << c.family;
    EXPECT_FALSE(m.FontFamily.empty()) << c.family;
  }
}

TEST(TextMaskTest, BoldAndItalicChangeTheInk) {
  auto inkPixels = [](bool bold, bool italic) {
    TTextMaskSpec spec = Spec("Hill");
    spec.FontSize = 80;
    spec.Bold = bold;
    spec.Italic = italic;
    const TTextMask m = MakeTextMask(spec);
    // Only full-depth pixels are counted, which is enough here because the default flat profile
    // has only two levels.
    return std::count(m.Depth.begin(), m.Depth.end(), 255 * 257);
  };
  const long plain = inkPixels(false, false);
  // Bold must add more than a fifth to the inked pixels.
  EXPECT_GT(inkPixels(true, false), plain * 6 / 5);
  TTextMaskSpec upright = Spec("l"), slanted = Spec("l");
  upright.FontSize = slanted.FontSize = 120;
  slanted.Italic = true;
  // A slanted bar is wider than an upright one of the same height.
  EXPECT_GT(InkBox(MakeTextMask(slanted)).Width(), InkBox(MakeTextMask(upright)).Width() + 10);
}

// The longest text is counted in characters, not bytes; line breaks and tabs are no controls.
TEST(TextMaskTest, TheLongestTextAndLayoutCharactersAreTaken) {
  std::string cjk;
  // Every 40th character is a newline, giving 975 CJK characters and 25 line breaks, exactly
  // kMaxTextLength characters in 2950 bytes.
  for (int i = 0; i < kMaxTextLength; ++i) cjk += i % 40 == 39 ? "\n" : "\xE5\xAD\x97";
  for (const std::string& text : {cjk, std::string("Two\tcolumns\r\nand lines")}) {
    TTextMaskSpec spec = Spec(text, 1200, 1200);
    // The second text checks that tab, carriage return and line feed are not refused as controls.
    EXPECT_NO_THROW(MakeTextMask(spec)) << text.size();
  }
}

// A dot above (U+02D9) fitted into the largest mask would need a font size past what FreeType
// scales to: it is drawn at the largest size instead of being called empty.
TEST(TextMaskTest, ATinyMarkInALargeMaskIsDrawn) {
  TTextMaskSpec spec = Spec("\xCB\x99", kMaxTextMaskSide, kMaxTextMaskSide);
  const TTextMask m = MakeTextMask(spec);
  EXPECT_LE(m.FontSize, kMaxTextFontSize);
  // The dot is a few thousand pixels across (an empty or a one-pixel mark would fail here).
  const long ink = std::count(m.Depth.begin(), m.Depth.end(), 255 * 257);
  // More than a million full-depth pixels in the largest mask.
  EXPECT_GT(ink, 1000L * 1000L);
}

// fontconfig answers bold or italic with the upright file of a family that has no such face (it
// leaves the emboldening and slanting to the renderer): the mask must still be bold or slanted.
TEST(TextMaskTest, AStyleTheFontFileLacksIsDrawn) {
  const char* kUprightOnly = "DejaVu Math TeX Gyre";
  TTextMaskSpec probe = Spec("l");
  probe.Family = kUprightOnly;
  // The test is skipped when the family would be substituted, since another font's faces would not
  // test synthetic styles.
  if (MakeTextMask(probe).FontSubstituted) GTEST_SKIP() << kUprightOnly << " is not installed";
  auto mask = [&](const std::string& text, bool bold, bool italic) {
    TTextMaskSpec spec = Spec(text);
    spec.Family = kUprightOnly;
    spec.FontSize = 120;
    spec.Bold = bold;
    spec.Italic = italic;
    return MakeTextMask(spec);
  };
  const auto ink = [](const TTextMask& m) {
    return std::count(m.Depth.begin(), m.Depth.end(), 255 * 257);
  };
  // A bold request returns the same file, so the extra ink in the next check must come from
  // emboldening while rendering.
  EXPECT_EQ(mask("l", true, false).FontFile, mask("l", false, false).FontFile);
  EXPECT_GT(ink(mask("Hill", true, false)), ink(mask("Hill", false, false)) * 6 / 5);
  // Its serifs keep the slanted letter's box from growing by the whole slant.
  EXPECT_GT(InkBox(mask("l", false, true)).Width(), InkBox(mask("l", false, false)).Width() + 4);
}

}  // namespace
