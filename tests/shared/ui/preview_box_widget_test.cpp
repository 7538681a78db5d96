// What the preview shows: the colours of 8- and 24-bit pictures, and where the picture lands.
#include <gtest/gtest.h>

#include "tests/shared/ui/qt_test_app.h"
#include "platform/color.h"
#include "shared/ui/preview_box.h"

namespace {

TEST(PreviewBox, ImageOfDibKeepsTheColoursOfBothDepths) {
  TestApp();
  TDIB eight;
  TColorTable table{};
  table[0] = TRGBQuad{0, 0, 0, 0};
  table[7] = TRGBQuad{30, 20, 10, 0};  // blue, green, red
  table[255] = TRGBQuad{255, 128, 1, 0};
  eight.SetColorTable(table);
  eight.SetSize(3, 2, 8);
  eight.ScanLine(0)[1] = 7;
  eight.ScanLine(1)[2] = 255;
  TDIB rgb;
  rgb.SetSize(3, 2, 24);
  std::uint8_t* px = rgb.ScanLine(1) + 3 * 2;
  px[0] = 30, px[1] = 20, px[2] = 10;
  TDIB four;
  four.SetColorTable(table);
  four.SetSize(3, 2, 4);
  const struct {
    const char* what;
    const TDIB& dib;
    int x, y;
    QRgb expected;
  } cases[] = {
      {"8-bit entry 7", eight, 1, 0, qRgb(10, 20, 30)},
      {"8-bit entry 255", eight, 2, 1, qRgb(1, 128, 255)},
      {"8-bit entry 0", eight, 0, 0, qRgb(0, 0, 0)},
      {"24-bit bottom right", rgb, 2, 1, qRgb(10, 20, 30)},
      {"24-bit top left", rgb, 0, 0, qRgb(0, 0, 0)},
      {"4-bit through true colour", four, 0, 0, qRgb(0, 0, 0)},
  };
  for (const auto& c : cases) {
    const QImage image = ImageOfDIB(c.dib);
    ASSERT_EQ(image.size(), QSize(3, 2)) << c.what;
    EXPECT_EQ(image.pixel(c.x, c.y) & 0xFFFFFF, c.expected & 0xFFFFFF) << c.what;
  }
  EXPECT_TRUE(ImageOfDIB(TDIB()).isNull());
}

// Shrunk to fit with the aspect kept, never enlarged, always centred; a mode frame is magnified.
TEST(PreviewBox, PictureRectShrinksAndCentres) {
  TestApp();
  const struct {
    QSize picture, area, frame;
    QRect expected;
  } cases[] = {
      {{100, 50}, {400, 300}, {}, {150, 125, 100, 50}},          // smaller: as it is, centred
      {{800, 400}, {400, 300}, {}, {0, 50, 400, 200}},           // wider: shrunk to the width
      {{300, 600}, {400, 300}, {}, {125, 0, 150, 300}},          // taller: shrunk to the height
      {{400, 300}, {400, 300}, {}, {0, 0, 400, 300}},            // exactly the area
      {{640, 480}, {1280, 960}, {640, 480}, {0, 0, 1280, 960}},  // mode frame doubled
      {{320, 240}, {1280, 960}, {640, 480}, {320, 240, 640, 480}},
      {{640, 480}, {1600, 960}, {640, 480}, {160, 0, 1280, 960}},
  };
  for (const auto& c : cases) {
    TDXPaintBox box;
    box.resize(c.area);
    box.DIB().SetSize(c.picture.width(), c.picture.height(), 24);
    box.DIBChanged();
    box.SetFrame(c.frame);
    EXPECT_EQ(box.PictureRect(), c.expected) << c.picture.width() << "x" << c.picture.height()
                                             << " in " << c.area.width() << "x" << c.area.height();
  }
}

TEST(PreviewBox, ModeFrameIsMagnifiedToFillTheScreen) {
  const struct {
    QSize frame, area;
    QRect expected;
  } cases[] = {
      {{640, 480}, {1920, 1080}, {240, 0, 1440, 1080}},  // wide screen: bars left and right
      {{640, 480}, {1280, 1024}, {0, 32, 1280, 960}},    // 5:4 screen: bars above and below
      {{800, 600}, {800, 600}, {0, 0, 800, 600}},        // the mode itself
      {{1024, 768}, {1024, 600}, {112, 0, 800, 600}},    // smaller than the mode
      {{640, 480}, {2560, 1920}, {0, 0, 2560, 1920}},    // an exact multiple
      {{0, 480}, {1920, 1080}, {}},                      // nothing to show
  };
  for (const auto& c : cases)
    EXPECT_EQ(MagnifiedFrame(c.frame, c.area), c.expected)
        << c.area.width() << "x" << c.area.height();
}

}  // namespace
