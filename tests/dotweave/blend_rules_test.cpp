#include "dotweave/core/blend_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(BlendRules, PreviewSizeComparesWholeQuotients) {
  struct Case {
    int w, h;
    TPixelSize want;
  } cases[] = {
      {640, 480, {273, 205}},                         // 1 is not greater than 1: the box's height
      {1280, 640, {269, 134}},                        // 2:1
      {480, 640, {153, 205}},  {10000, 1, {269, 1}},  // never below one pixel
      {1, 10000, {1, 205}},    {0, 480, {0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BlendPreviewSize(c.w, c.h, 269, 205), c.want) << c.w << "x" << c.h;
}

}  // namespace
