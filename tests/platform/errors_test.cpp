/*
 * Checks that FillMessage replaces each %n with the nth value, counted from 1. Inserted values are
 * not scanned again, a place without a value stays as written, and a % not followed by a digit
 * stays as well. TFileError's what() joins the file name and the filled reason with ": ", while
 * ReasonFormat keeps the unfilled text.
 */
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

TEST(FillMessageTest, PlacesTakeTheirValuesOnce) {
  const struct {
    const char* format;
    std::vector<std::string> values;
    const char* filled;
  } cases[] = {
      {"%1x%2 pixels", {"640", "480"}, "640x480 pixels"},
      {"at size %3, mask %1x%2", {"8", "9", "300"}, "at size 300, mask 8x9"},
      {"%1%1", {"ab"}, "abab"},
      {"a value is not filled again: %1", {"%2"}, "a value is not filled again: %2"},
      {"no value for %2", {"x"}, "no value for %2"},
      {"80% of %1", {"the width"}, "80% of the width"},
      {"ends in %", {}, "ends in %"},
  };
  for (const auto& c : cases) EXPECT_EQ(FillMessage(c.format, c.values), c.filled) << c.format;
}

TEST(FileErrorTest, AReasonWithValuesIsFilledForWhat) {
  const TFileError plain("a.bmp", "truncated file");
  EXPECT_STREQ(plain.what(), "a.bmp: truncated file");
  EXPECT_EQ(plain.ReasonFormat(), "truncated file");
  const TFileError valued("m.avi", "cannot read frame %1", {"7"});
  EXPECT_STREQ(valued.what(), "m.avi: cannot read frame 7");
  EXPECT_EQ(valued.Reason(), "cannot read frame 7");
  EXPECT_EQ(valued.ReasonFormat(), "cannot read frame %1");
}

}  // namespace
