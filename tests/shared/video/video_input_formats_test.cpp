// Videos of every pixel format, container and declared size, as other programs write them: the
// reader gives the right grey or refuses the file with its reason, and never reads past a frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "avi_test_util.h"
#include "shared/video/avi_video.h"

using namespace avitest;

namespace {

constexpr int kW = 38, kH = 10;  // rows of 1-bit pixels end inside a byte

// The grey each pixel is written with: a ramp, or black and white for 1-bit formats.
int Grey(int x, int y, bool binary) {
  if (binary) return ((x / 3 + y) % 2) ? 255 : 0;
  return (x * 7 + y * 25) % 256;
}

// The pixel's grey as the frame shows it (an 8-bit mask, a paletted or a true-colour frame).
int ShownGrey(const TDIB& frame, int x, int y) {
  const std::uint32_t c = frame.PixelColor(x, y);
  return static_cast<int>((c & 255) + ((c >> 8) & 255) + ((c >> 16) & 255)) / 3;
}

class VideoInputTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (!HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  }
  // One frame of the grey pattern, encoded by ffmpeg with `args` into `name`.
  std::string Make(const std::string& name, const std::string& args, bool binary, int w = kW,
                   int h = kH) {
    const std::string raw = Path(name + ".gray");
    {
      std::ofstream out(raw, std::ios::binary);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.put(static_cast<char>(Grey(x, y, binary)));
    }
    int status = 0;
    RunCommand("ffmpeg -v error -y -f rawvideo -pix_fmt gray -s " + std::to_string(w) + "x" +
                   std::to_string(h) + " -i " + Quote(raw) + " " + args + " " + Quote(Path(name)),
               &status);
    EXPECT_EQ(status, 0) << args;
    return Path(name);
  }
};

struct TFormatCase {
  const char* pixFmt;
  const char* file;
  const char* args;
  bool binary;
  int tolerance;  // limited-range luma rounds by a level or two
};

class PixelFormatTable : public VideoInputTest,
                         public ::testing::WithParamInterface<TFormatCase> {};

// Read whole and as a preview: every pixel shows the grey it was written with.
TEST_P(PixelFormatTable, FirstFrameHasTheGreyItWasWrittenWith) {
  const TFormatCase& c = GetParam();
  const std::string path = Make(c.file, c.args, c.binary);
  for (const TVideoReadMode mode : {TVideoReadMode::kAllFrames, TVideoReadMode::kFirstFrame}) {
    TVideoWriter reader;
    ASSERT_TRUE(reader.OpenInput(path, mode)) << reader.InputError();
    EXPECT_EQ(reader.InputLength(), 1);
    TDIB frame;
    ASSERT_TRUE(reader.ReadFrame(reader.InputStart(), frame));
    ASSERT_EQ(frame.Width(), kW);
    ASSERT_EQ(frame.Height(), kH);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (std::abs(ShownGrey(frame, x, y) - Grey(x, y, c.binary)) > c.tolerance && wrong++ < 3)
          ADD_FAILURE() << c.pixFmt << " at " << x << "," << y << ": " << ShownGrey(frame, x, y)
                        << " for " << Grey(x, y, c.binary);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PixelFormatTable,
    ::testing::Values(
        // Raw frames in NUT, named as the files people pass around are.
        TFormatCase{"monow", "monow.mkv", "-pix_fmt monow -c:v rawvideo -f nut", true, 0},
        TFormatCase{"monob", "monob.mkv", "-pix_fmt monob -c:v rawvideo -f nut", true, 0},
        TFormatCase{"gray", "gray.mkv", "-pix_fmt gray -c:v rawvideo", false, 0},
        TFormatCase{"gray16le", "gray16le.mkv", "-pix_fmt gray16le -c:v rawvideo -f nut", false, 0},
        TFormatCase{"gray16be", "gray16be.mkv", "-pix_fmt gray16be -c:v rawvideo -f nut", false, 1},
        TFormatCase{"gray10le", "gray10le.mkv", "-pix_fmt gray10le -c:v rawvideo -f nut", false, 1},
        TFormatCase{"ya8", "ya8.mkv", "-pix_fmt ya8 -c:v ffv1", false, 0},
        TFormatCase{"yuv420p", "yuv420p.mp4", "-pix_fmt yuv420p -c:v libx264 -qp 0", false, 2},
        TFormatCase{"yuv444p", "yuv444p.mkv", "-pix_fmt yuv444p -c:v ffv1", false, 2},
        TFormatCase{"yuyv422", "yuyv422.mkv", "-pix_fmt yuyv422 -c:v rawvideo", false, 2},
        TFormatCase{"nv12", "nv12.mkv", "-pix_fmt nv12 -c:v rawvideo", false, 2},
        TFormatCase{"rgb24", "rgb24.mkv", "-pix_fmt rgb24 -c:v rawvideo -f nut", false, 0},
        TFormatCase{"pal8", "pal8.gif", "-c:v gif", false, 0}),
    [](const auto& info) { return std::string(info.param.pixFmt); });

// 1-bit rows hold a byte for eight pixels: a wide frame read a byte a pixel ran far past them.
TEST_F(VideoInputTest, WideOneBitVideoReadsWhole) {
  constexpr int kWide = 16384, kRows = 256;
  const std::string path =
      Make("wide.mkv", "-pix_fmt monow -c:v rawvideo -f nut", true, kWide, kRows);
  TVideoWriter reader;
  ASSERT_TRUE(reader.OpenInput(path)) << reader.InputError();
  TDIB frame;
  ASSERT_TRUE(reader.ReadFrame(reader.InputStart(), frame));
  ASSERT_EQ(frame.Width(), kWide);
  ASSERT_EQ(frame.Height(), kRows);
  ASSERT_EQ(frame.BitCount(), 8);
  for (int y = 0; y < kRows; y += 51)
    for (int x = 0; x < kWide; x += 7)
      ASSERT_EQ(frame.ScanLine(y)[x], Grey(x, y, true)) << x << "," << y;
}

// A 40-byte bitmap information header of that size and depth.
std::vector<std::uint8_t> BitmapHeader(std::int32_t width, std::int32_t height, int bitCount) {
  std::vector<std::uint8_t> h(40, 0);
  auto put32 = [&h](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<std::uint32_t>(width));
  put32(8, static_cast<std::uint32_t>(height));
  h[12] = 1;
  h[14] = static_cast<std::uint8_t>(bitCount);
  return h;
}

// Sizes beyond what a picture may have are refused on opening, from the header, before a frame
// of that size is made; the preview refuses them the same way.
TEST_F(VideoInputTest, HugeDeclaredSizesAreRefusedOnOpening) {
  // Within the longest side, but 2.5 GB a frame; the frame itself holds 16 bytes.
  WriteRawAvi(Path("huge.avi"), 29000, 29000, BitmapHeader(29000, 29000, 24),
              {std::vector<std::uint8_t>(16, 7)});
  const std::string wide = Make("wide.mkv", "-c:v ffv1 -vf scale=30001:2", false);
  for (const std::string& path : {Path("huge.avi"), wide})
    for (const TVideoReadMode mode : {TVideoReadMode::kAllFrames, TVideoReadMode::kFirstFrame}) {
      TVideoWriter reader;
      EXPECT_FALSE(reader.OpenInput(path, mode)) << path;
      EXPECT_EQ(reader.InputError(), path + ": picture too large");
    }
}

// The count comes from the container's index where it has one; a preview reads only the first
// frame, so a damaged end does not stop it, while a whole read says the file is cut short.
TEST_F(VideoInputTest, FrameCountsAndCutFiles) {
  const std::string mp4 =
      Make("many.mp4", "-c:v libx264 -qp 0 -pix_fmt yuv420p -vf loop=23:1", false);
  const std::string mkv = Make("many.mkv", "-c:v ffv1 -vf loop=23:1", false);
  for (const std::string& path : {mp4, mkv})
    for (const TVideoReadMode mode : {TVideoReadMode::kAllFrames, TVideoReadMode::kFirstFrame}) {
      TVideoWriter reader;
      ASSERT_TRUE(reader.OpenInput(path, mode)) << reader.InputError();
      EXPECT_EQ(reader.InputLength(), 24) << path;
    }
  // Cut to two thirds: an MP4 with its index in front (the index promises more frames), an MKV
  // whose frames end early. Every frame is a key frame of its own size.
  const std::string cut = Make("cut.mp4",
                               "-c:v libx264 -qp 0 -g 1 -pix_fmt yuv420p -movflags +faststart "
                               "-vf loop=23:1",
                               false, 160, 120);
  const std::string cutMkv = Make("cut.mkv", "-c:v ffv1 -vf loop=23:1", false, 160, 120);
  for (const std::string& path : {cut, cutMkv})
    std::filesystem::resize_file(path, std::filesystem::file_size(path) * 2 / 3);
  for (const std::string& path : {cut, cutMkv}) {
    TVideoWriter reader;
    EXPECT_FALSE(reader.OpenInput(path)) << path;
    EXPECT_EQ(reader.InputError(), path + ": is cut short or damaged: frames are missing");
    ASSERT_TRUE(reader.OpenInput(path, TVideoReadMode::kFirstFrame)) << reader.InputError();
    TDIB frame;
    ASSERT_TRUE(reader.ReadFrame(reader.InputStart(), frame));
    EXPECT_NEAR(ShownGrey(frame, 5, 5), Grey(5, 5, false), 2) << path;
  }
}

}  // namespace
