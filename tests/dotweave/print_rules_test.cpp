#include "dotweave/core/print_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintRules, UnitsConvertBothWaysAtAKnownDotsPerMillimetre) {
  struct Case {
    int unit;
    const char* text;
  } cases[] = {{kMillimetres, "200.000"}, {kCentimetres, "20.000"}, {kInches, "7.874"}};
  for (const Case& c : cases) {
    EXPECT_EQ(DotsToText(4600, c.unit, 23), c.text);
    EXPECT_EQ(TextToDots(c.text, c.unit, 23), 4600) << c.text;
  }
  EXPECT_EQ(TextToDots("", kInches, 23), 0);
  EXPECT_EQ(TextToDots(".", kMillimetres, 23), 0);
  EXPECT_EQ(TextToDots("0.5", 7, 3), 2);  // any other index is millimetres; 1.5 rounds to even
  EXPECT_EQ(DotsToText(-46, kMillimetres, 23), "-2.000");
}

TEST(PrintRules, FittingAndCentringOnThePage) {
  const int pw = 4800, ph = 6800;
  const TPrintRect stored{50, 60, 640, 480};
  EXPECT_EQ(ApplyPrintChecks(stored, false, false, 640, 480, pw, ph), stored);
  // Fit to the width: 4800 wide, 4800 x 3/4 = 3600 high.
  EXPECT_EQ(ApplyPrintChecks(stored, true, false, 640, 480, pw, ph),
            (TPrintRect{0, 60, 4800, 3600}));
  // A tall picture fills the height.
  EXPECT_EQ(ApplyPrintChecks(stored, true, false, 100, 400, pw, ph),
            (TPrintRect{50, 0, 1700, 6800}));
  // Centred: (4800 - 640) / 2 = 2080, (6800 - 480) / 2 = 3160.
  EXPECT_EQ(ApplyPrintChecks(stored, false, true, 640, 480, pw, ph),
            (TPrintRect{2080, 3160, 640, 480}));
  // Larger than the page: negative margins, centred across it.
  EXPECT_EQ(ApplyPrintChecks({0, 0, 5001, 7001}, false, true, 5001, 7001, pw, ph),
            (TPrintRect{-100, -100, 5001, 7001}));
}

TEST(PrintRules, AspectAndPreviewUseWholeNumbers) {
  EXPECT_EQ(HeightForWidth(1000, 640, 480), 750);
  EXPECT_EQ(WidthForHeight(100, 640, 479), 133);
  EXPECT_EQ(HeightForWidth(100, 0, 480), 0);
  const TPrintPreview p = PrintPreview({480, 680, 2400, 1800}, 4800, 6800, 200, 200);
  // The page fills the height: 200 high, 4800 x 200 / 6800 = 141.2 -> 141 wide. The picture at
  // that scale: left 480 x 141 / 4800 = 14.1 -> 14, top 680 x 200 / 6800 = 20, width
  // 2400 x 141 / 4800 = 70.5 -> 70, height 1800 x 200 / 6800 = 52.9 -> 52 (whole numbers cut).
  EXPECT_EQ(p.pageHeight, 200);
  EXPECT_EQ(p.pageWidth, 141);
  EXPECT_EQ(p.picture, (TPrintRect{14, 20, 70, 52}));
}

TEST(PrintRules, SettingsDefaultToThePictureAndKeepTheirValues) {
  TIniFile ini = TIniFile::FromText("");
  const TPrintSettings first = LoadPrintSettings(ini, 640, 480);
  // A first print fills the page, centred.
  EXPECT_TRUE(first.CenterPicture);
  EXPECT_TRUE(first.ScalePicture);
  EXPECT_EQ(first.WidthUnit, kInches);
  EXPECT_EQ(
      (TPrintRect{first.LeftMargin, first.TopMargin, first.PictureWidth, first.PictureHeight}),
      (TPrintRect{50, 50, 640, 480}));
  TPrintSettings s = first;
  s.CenterPicture = true, s.TopUnit = 2, s.LeftMargin = -7, s.PictureWidth = 3000;
  s.Orientation = 1;
  SavePrintSettings(ini, s);
  EXPECT_EQ(LoadPrintSettings(ini, 1, 1), s);
  ini.WriteString(kPrintSection, "TopUnit", "9");
  EXPECT_EQ(LoadPrintSettings(ini, 1, 1).TopUnit, 2);
}

}  // namespace
