// The text-mask dialog's rules: the preview's smaller mask keeps the layout of the full one, and a
// mask's file name from its text is a plain name.
#include "dotweave/core/text_mask_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

TEST(PreviewTextMaskSpec, ShrinksSizeFontAndEdgeTogether) {
  struct Case {
    int width, height;
    double fontSize;
    int edge;
    int expectWidth, expectHeight;
    double expectFont;
    int expectEdge;
  } cases[] = {
      {1920, 1080, 200, 12, 480, 270, 50, 3},  // a quarter
      {1080, 1920, 0, 0, 270, 480, 0, 0},      // "fit" and "automatic" stay so
      {640, 480, 96, 4, 480, 360, 72, 3},
      {4000, 16, 40, 2, 4000, 16, 40, 2},    // the short side holds the scale at 1
      {8000, 400, 2, 1, 480, 24, 1, 1},      // a given size or edge never becomes "automatic"
      {400, 300, 50, 5, 400, 300, 50, 5},    // already small
      {9000, 900, 50, 5, 9000, 900, 50, 5},  // refused by the engine anyway: left for it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    TTextMaskSpec spec;
    spec.Text = "Hi";
    spec.Width = c.width, spec.Height = c.height, spec.FontSize = c.fontSize, spec.Edge = c.edge;
    const TTextMaskSpec preview = PreviewTextMaskSpec(spec, 480);
    EXPECT_EQ(preview.Width, c.expectWidth);
    EXPECT_EQ(preview.Height, c.expectHeight);
    EXPECT_DOUBLE_EQ(preview.FontSize, c.expectFont);
    EXPECT_EQ(preview.Edge, c.expectEdge);
    EXPECT_EQ(preview.Text, spec.Text);
  }
}

// The layout is the same: the ink of the preview lies where the full mask's ink lies, scaled.
TEST(PreviewTextMaskSpec, TheSmallMaskShowsTheSameLayout) {
  TTextMaskSpec spec;
  spec.Text = "AB\nC";
  spec.Width = 1600, spec.Height = 800, spec.FontSize = 150;
  spec.Align = TTextAlign::Left;
  const TTextMask full = MakeTextMask(spec);
  const TTextMask small = MakeTextMask(PreviewTextMaskSpec(spec, 400));
  ASSERT_EQ(small.Width, 400);
  const auto inkBox = [](const TTextMask& m) {
    int left = m.Width, right = -1, top = m.Height, bottom = -1;
    for (int y = 0; y < m.Height; ++y)
      for (int x = 0; x < m.Width; ++x)
        if (m.Depth[static_cast<std::size_t>(y) * m.Width + x] > 0x8000) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    return std::array<double, 4>{double(left) / m.Width, double(right + 1) / m.Width,
                                 double(top) / m.Height, double(bottom + 1) / m.Height};
  };
  const auto a = inkBox(full), b = inkBox(small);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 0.01) << i;
}

TEST(TextMaskFileStem, KeepsLettersAndDigitsOfEveryScript) {
  const std::pair<const char*, const char*> cases[] = {
      {"Hello", "Hello"},
      {"Hello World!", "Hello_World"},
      {"two\nlines", "two_lines"},
      {"../../etc/passwd", "etc_passwd"},
      {"a/b\\c", "a_b_c"},
      {"  spaced  out  ", "spaced_out"},
      {"x-ray 2", "x-ray_2"},
      {"Grüße aus Köln", "Grüße_aus_Köln"},
      {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"},  // Hebrew
      {"日本語。テスト", "日本語_テスト"},                  // CJK full stop separates
      {"«Bonjour» — ça va?", "Bonjour_ça_va"},
      {"a\xff\xfe/b", "a_b"},          // bytes that are not UTF-8
      {"a\xc0\xaf" "b", "a_b"},        // an overlong '/' is no '/' and no letter
      {"a\xe2\x80", "a"},              // a cut sequence at the end
      {"...", "text"},
      {"", "text"},
  };
  for (const auto& [text, stem] : cases) EXPECT_EQ(TextMaskFileStem(text), stem) << text;
}

TEST(TextMaskFileStem, IsAtMostFortyCharacters) {
  EXPECT_EQ(TextMaskFileStem(std::string(100, 'a')), std::string(40, 'a'));
  const std::string words = TextMaskFileStem("one two three four five six seven eight nine ten");
  EXPECT_LE(words.size(), 40u);
  EXPECT_NE(words.back(), '_');
  // Counted in characters: 50 two-byte letters give 40 whole letters, never a cut one.
  std::string umlauts;
  for (int i = 0; i < 50; ++i) umlauts += "ü";
  EXPECT_EQ(TextMaskFileStem(umlauts).size(), 80u);
}

}  // namespace
