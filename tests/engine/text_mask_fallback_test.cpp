// Characters the chosen font lacks, drawn from fontconfig's fallback; progress and cancelling of
// a long mask; errors whose values stand apart from their English format.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/masks/text_mask.h"

namespace {

TTextMaskSpec Spec(const std::string& text, const std::string& family, int w = 200, int h = 100) {
  TTextMaskSpec spec;
  spec.Text = text;
  spec.Family = family;
  spec.Width = w;
  spec.Height = h;
  return spec;
}

bool Installed(const std::string& family) {
  return !MakeTextMask(Spec("A", family)).FontSubstituted;
}

// DejaVu Serif has no Hebrew; DejaVu Sans has. U+10FFFD (private use) is in no font.
TEST(TextMaskFallbackTest, EachCharacterComesFromAFontThatHasIt) {
  if (!Installed("DejaVu Serif")) GTEST_SKIP() << "DejaVu Serif is not installed";
  const struct {
    const char* what;
    std::string text;
    std::vector<int> fonts;  // per glyph: 0 the chosen font, 1 the first fallback
    bool missing;
  } cases[] = {
      {"all in the font", "Ab", {0, 0}, false},
      {"Hebrew from a fallback", "\u05E9\u05DC", {1, 1}, false},
      {"mixed on one line", "A \u05E9", {0, 0, 1}, false},
      {"in no font at all", "A\U0010FFFD", {0, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TTextMask mask = MakeTextMask(Spec(c.text, "DejaVu Serif"));
    EXPECT_EQ(mask.MissingGlyphs, c.missing);
    EXPECT_FALSE(mask.FontSubstituted);
    std::vector<int> fonts;
    for (const TPlacedGlyph& g : mask.Glyphs) fonts.push_back(g.Font);
    EXPECT_EQ(fonts, c.fonts);
    const bool fallback = std::count(c.fonts.begin(), c.fonts.end(), 1) > 0;
    ASSERT_EQ(mask.FallbackFonts.size(), fallback ? 1u : 0u);
    if (fallback) EXPECT_NE(mask.FallbackFonts[0], mask.FontFile);
    if (!c.missing)
      for (const TPlacedGlyph& g : mask.Glyphs) EXPECT_NE(g.GlyphId, 0u);
  }
}

// Whether the ink looks like the .notdef box of the DejaVu fonts: a frame whose top and bottom
// rows are inked across (nearly) the whole width of the ink.
bool BoxShaped(const TTextMask& m) {
  int x0 = m.Width, x1 = -1, y0 = m.Height, y1 = -1;
  for (int y = 0; y < m.Height; ++y)
    for (int x = 0; x < m.Width; ++x)
      if (m.Depth[y * m.Width + x])
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  if (x1 < 0) return false;
  const auto across = [&](int y) {
    int n = 0;
    for (int x = x0; x <= x1; ++x) n += m.Depth[y * m.Width + x] != 0;
    return n * 10 >= (x1 - x0 + 1) * 9;
  };
  return across(y0) && across(y1);
}

// The letter is drawn, not the .notdef box the chosen font has in its place.
TEST(TextMaskFallbackTest, AHebrewLetterIsNotTheMissingGlyphsBox) {
  if (!Installed("DejaVu Serif")) GTEST_SKIP() << "DejaVu Serif is not installed";
  const TTextMask box = MakeTextMask(Spec("\U0010FFFD", "DejaVu Serif", 120, 120));
  ASSERT_EQ(box.Glyphs.at(0).GlyphId, 0u);
  ASSERT_TRUE(BoxShaped(box)) << "the box as the font draws it";
  for (const char* letter : {"\u05E9", "\u05DC"}) {  // shin, lamed
    SCOPED_TRACE(letter);
    const TTextMask mask = MakeTextMask(Spec(letter, "DejaVu Serif", 120, 120));
    EXPECT_FALSE(mask.MissingGlyphs);
    EXPECT_NE(mask.Glyphs.at(0).GlyphId, 0u);
    EXPECT_FALSE(BoxShaped(mask));
  }
}

// Progress rises to 100; a cancel stops the work with TTextMaskCancelled.
TEST(TextMaskFallbackTest, ProgressRisesAndCancelStops) {
  TTextMaskSpec spec = Spec("Hi", kDefaultTextFont, 600, 300);
  spec.Profile = TEdgeProfile::Round;
  for (const int cancelAt : {-1, 0, 10, 40}) {
    SCOPED_TRACE(cancelAt);
    std::vector<int> seen;
    TTextMaskWatch watch;
    watch.Progress = [&](int percent) { seen.push_back(percent); };
    watch.Cancelled = [&] { return cancelAt >= 0 && !seen.empty() && seen.back() >= cancelAt; };
    if (cancelAt < 0) {
      const TTextMask mask = MakeTextMask(spec, watch);
      ASSERT_FALSE(seen.empty());
      EXPECT_EQ(seen.back(), 100);
      EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
      EXPECT_EQ(MakeTextMask(spec).Depth, mask.Depth) << "watching changes nothing";
    } else {
      EXPECT_THROW(MakeTextMask(spec, watch), TTextMaskCancelled);
      ASSERT_FALSE(seen.empty());
      EXPECT_LT(seen.back(), 100);
    }
  }
}

// A window translates the format and fills the values in; what() is the English text filled.
TEST(TextMaskFallbackTest, ErrorsKeepTheirValuesApartFromTheFormat) {
  TTextMaskSpec wide = Spec("WIDE WORDS", kDefaultTextFont, 100, 50);
  wide.FontSize = 300;
  TTextMaskSpec small = Spec("A", kDefaultTextFont, 8, 50);
  const struct {
    const char* what;
    TTextMaskSpec spec;
    std::string format;
    std::vector<std::string> firstValues;
  } cases[] = {
      {"does not fit",
       wide,
       "the text needs %1x%2 pixels at size %3 and does not fit the mask %4x%5: choose a smaller "
       "size or fit it",
       {}},
      {"size", small, "the mask size %1x%2 is outside %3 to %4 pixels a side", {"8", "50", "16"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      MakeTextMask(c.spec);
      ADD_FAILURE() << "no error";
    } catch (const TTextMaskError& e) {
      EXPECT_EQ(e.Format(), c.format);
      EXPECT_EQ(e.what(), FillMessage(e.Format(), e.Values()));
      EXPECT_EQ(std::string(e.what()).find('%'), std::string::npos) << e.what();
      for (std::size_t i = 0; i < c.firstValues.size(); ++i)
        EXPECT_EQ(e.Values().at(i), c.firstValues[i]);
    }
  }
}

}  // namespace
