#include "shared/core/about_scroll.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Steps until the text re-enters from the bottom, for texts shorter and taller than the window.
TEST(CreditsScrollTest, WrapsOnlyAfterTheWholeTextHasPassedTheTop) {
  for (const int height : {13, 99, 250}) {
    TCreditsScroll scroll;
    scroll.TextHeight = height;
    int steps = 0;
    do {
      scroll.Step();
      ++steps;
    } while (scroll.Top != TCreditsScroll::kHeight && steps < 1000);
    EXPECT_EQ(steps, height) << "text of " << height << " pixels";
    // From the bottom it scrolls the window's height plus its own before the next wrap.
    for (int i = 0; i < TCreditsScroll::kHeight + height - 1; ++i) {
      scroll.Step();
      ASSERT_NE(scroll.Top, TCreditsScroll::kHeight) << "wrapped early, text of " << height;
    }
    scroll.Step();
    EXPECT_EQ(scroll.Top, TCreditsScroll::kHeight);
  }
}

TEST(ComposeLayerTest, BlackBytesOfTheLayerShowTheBackground) {
  const std::array<std::uint8_t, 6> layer = {0, 0, 0, 172, 0, 255};
  const std::array<std::uint8_t, 6> background = {10, 20, 30, 40, 50, 60};
  std::array<std::uint8_t, 6> out{};
  ComposeLayer(layer.data(), background.data(), out.data(), out.size());
  EXPECT_EQ(out, (std::array<std::uint8_t, 6>{10, 20, 30, 172, 50, 255}));
}

}  // namespace
