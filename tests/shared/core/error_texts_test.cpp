/*
 * Checks that LocalizedError passes the format of a program error through the given lookup before
 * the values are filled in. It keeps the file name of a file error outside the translation and
 * leaves the text of any other exception unchanged, even when a translation for it exists.
 */
#include "shared/core/error_texts.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "platform/errors.h"

namespace {

// Lookup handed to LocalizedError. Known English lines map to German and anything else comes back
// unchanged.
std::string German(const std::string& text) {
  static const std::map<std::string, std::string> lines = {
      {"the text needs %1x%2 pixels", "der Text braucht %1x%2 Pixel"},
      {"cannot read frame %1", "Bild %1 kann nicht gelesen werden"},
      {"truncated file", "abgeschnittene Datei"},
  };
  const auto it = lines.find(text);
  return it == lines.end() ? text : it->second;
}

// Formats are translated before the values go in; file names and values stay as they are.
TEST(LocalizedErrorTest, FormatsAreTranslatedValuesKept) {
  const struct {
    const char* what;
    std::function<void()> raise;
    const char* english;
    const char* german;
  } cases[] = {
      {"formatted",
       [] {
         throw TFormattedError("the text needs %1x%2 pixels", {"640", "12"});
       },
       "the text needs 640x12 pixels", "der Text braucht 640x12 Pixel"},
      {"file, plain reason", [] { throw TFileError("Maske 1.bmp", "truncated file"); },
       "Maske 1.bmp: truncated file", "Maske 1.bmp: abgeschnittene Datei"},
      {"file, reason with a value",
       [] { throw TFileError("m.avi", "cannot read frame %1", {"3"}); },
       "m.avi: cannot read frame 3", "m.avi: Bild 3 kann nicht gelesen werden"},
      {"a library's text", [] { throw std::length_error("truncated file"); }, "truncated file",
       "truncated file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.raise();
    } catch (const std::exception& e) {
      // An empty lookup gives the English text with the values filled in, so %1 and %2 become 640
      // and 12.
      EXPECT_EQ(LocalizedError(e, {}), c.english);
      EXPECT_EQ(LocalizedError(e, German), c.german);
    }
  }
}

}  // namespace
