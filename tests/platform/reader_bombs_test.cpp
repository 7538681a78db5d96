// Small files that declare huge pictures, or cost a pass over the picture again and again, are
// refused before the memory or the time is spent. Each read runs in a child under a memory cap
// and an alarm, so a reader that allocates first and checks later fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../support/bounded_child.h"
#include "../support/hostile_files.h"
#include "../support/temp_dir.h"
#include "platform/errors.h"
#include "platform/gif.h"
#include "platform/jpeg.h"
#include "platform/picture_file.h"
#include "platform/png.h"

namespace {

using testsupport::RunBounded;

// Far below what the bombs ask for, far above what the readers need for a picture within limits.
constexpr std::size_t kMemoryCap = std::size_t{1} << 30;
constexpr unsigned kSeconds = 60;

std::string ReadReport(const std::string& path, bool quantize = false) {
  try {
    const TDIB picture = ReadPicture(path, quantize);
    return std::to_string(picture.Width()) + "x" + std::to_string(picture.Height());
  } catch (const TFileError& e) {
    return e.Reason();
  }
}

class ReaderBombsTest : public testsupport::TTempDirTest {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

TEST_F(ReaderBombsTest, DeclaredSizesAreCheckedBeforeAnythingIsAllocated) {
  struct TCase {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  const std::vector<TCase> cases = {
      // libpng would make a row buffer of the declared width before our check.
      {"PNG grey, 2^31-1 wide", hostile::PngBomb(0x7fffffff, 1), "picture too large"},
      {"PNG 16-bit RGBA, 2^31-1 wide", hostile::PngBomb(0x7fffffff, 1, 16, 6), "picture too large"},
      {"PNG 16-bit RGBA, 2^31-1 high", hostile::PngBomb(1, 0x7fffffff, 16, 6), "picture too large"},
      // Within the picture limit as 24 bits, but interlaced it is held at 64 bits a pixel.
      {"PNG 16-bit RGBA interlaced, 15000 square", hostile::PngBomb(15000, 15000, 16, 6, true),
       "picture too large"},
      {"GIF screen 65535 square", hostile::GifScreenBomb(65535, 65535), "picture too large"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_LT(c.bytes.size(), 100u);
    const std::string path = Write("bomb", c.bytes);
    const auto outcome = RunBounded([&] { return ReadReport(path); }, kMemoryCap, kSeconds);
    ASSERT_TRUE(outcome.Finished()) << outcome.Describe();
    EXPECT_EQ(outcome.report, c.reason);
  }
}

// The two stages of the PNG header check: a picture within limits still reads (its data is only
// a few bytes, so it ends as a damaged file, not as a size refusal).
TEST_F(ReaderBombsTest, PngWithinLimitsGetsPastTheSizeCheck) {
  const std::string path = Write("small.png", hostile::PngBomb(3000, 3000, 16, 6, true));
  const auto outcome = RunBounded([&] { return ReadReport(path); }, kMemoryCap, kSeconds);
  ASSERT_TRUE(outcome.Finished()) << outcome.Describe();
  EXPECT_NE(outcome.report, "picture too large");
  EXPECT_NE(outcome.report, "3000x3000");
}

// A 29-byte GIF with a 16000 x 16000 screen is within the picture limits: it reads as the screen,
// in the memory that size takes and no more.
TEST_F(ReaderBombsTest, GifScreenWithinLimitsReadsInBoundedMemory) {
  const std::string path = Write("screen.gif", hostile::GifScreenBomb(16000, 16000));
  const auto outcome = RunBounded([&] { return ReadReport(path); }, kMemoryCap, kSeconds);
  ASSERT_TRUE(outcome.Finished()) << outcome.Describe();
  EXPECT_EQ(outcome.report, "16000x16000");
}

TDIB Gradient(int width, int height) {
  TDIB picture;
  picture.SetSize(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 3; ++x)
      picture.ScanLine(y)[x] = static_cast<std::uint8_t>(x ^ (y * 3));
  return picture;
}

std::string Jpeg(const TDIB& picture) {
  const std::vector<std::uint8_t> bytes = EncodeJpeg(picture, 90);
  return std::string(bytes.begin(), bytes.end());
}

// Thousands of empty scans each cost a pass over the whole picture; libjpeg only warns about
// them.
TEST_F(ReaderBombsTest, JpegWithThousandsOfScansIsRefusedInBoundedTime) {
  const std::string path =
      Write("scans.jpg", hostile::ManyScanJpeg(Jpeg(Gradient(1024, 1024)), 20000));
  for (const bool quantize : {false, true}) {
    const auto outcome =
        RunBounded([&] { return ReadReport(path, quantize); }, kMemoryCap, kSeconds);
    ASSERT_TRUE(outcome.Finished()) << outcome.Describe();
    EXPECT_EQ(outcome.report, "truncated file");
  }
}

// libjpeg pads a cut file with grey and calls it a warning; a cut file is refused, wherever the
// cut lies (in the first scan, in a later one, just before the end marker).
TEST_F(ReaderBombsTest, CutJpegIsRefused) {
  const std::string whole = Jpeg(Gradient(64, 48));
  ASSERT_EQ(ReadReport(Write("whole.jpg", whole)), "64x48");
  for (const double part : {0.2, 0.5, 0.8, 0.95}) {
    SCOPED_TRACE(part);
    const std::string path =
        Write("cut.jpg", whole.substr(0, static_cast<std::size_t>(whole.size() * part)));
    EXPECT_EQ(ReadReport(path), "truncated file");
    EXPECT_EQ(ReadReport(path, true), "truncated file");
  }
  EXPECT_EQ(ReadReport(Write("cut.jpg", whole.substr(0, whole.size() - 2))), "truncated file");
}

// Readers stream from the file: what follows the picture is never read, however much it is.
TEST_F(ReaderBombsTest, TrailingDataAfterThePictureIsNotRead) {
  const std::string whole = Jpeg(Gradient(16, 16));
  const std::string path = Write("tail.jpg", whole);
  std::filesystem::resize_file(path, std::uintmax_t{1} << 30);  // sparse
  const auto outcome = RunBounded([&] { return ReadReport(path); }, kMemoryCap / 4, kSeconds);
  ASSERT_TRUE(outcome.Finished()) << outcome.Describe();
  EXPECT_EQ(outcome.report, "16x16");
}

}  // namespace
