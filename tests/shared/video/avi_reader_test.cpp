// Reading AVI files that other programs wrote (made here with the ffmpeg tool).
#include <gtest/gtest.h>

#include <fstream>

#include "avi_test_util.h"
#include "shared/video/avi_video.h"

using namespace avitest;

namespace {

// These match the ffmpeg source testsrc2=s=48x32:r=10:d=1 below: 48 by 32 pixels, 10 frames a
// second for one second.
constexpr int kW = 48, kH = 32, kFrames = 10;

struct TForeignCase {
  const char* name;
  const char* args;     // ffmpeg encoding options
  const char* encoder;  // must exist in the ffmpeg tool
  int bits;             // what ReadFrame gives
  double tolerance;     // mean difference to ffmpeg's own decoding
};

class AviForeignTest : public TempDirTest, public ::testing::WithParamInterface<TForeignCase> {
 protected:
  // ffmpeg's own decoding of every frame, as 24-bit rows.
  std::vector<std::vector<std::uint8_t>> Reference(const std::string& path) {
    // Pipes ffmpeg's decoding to stdout as bgr24, using nearest-neighbour, bit-exact conversion,
    // and cuts it into frames of kW*kH*3 = 4608 bytes. A partial frame at the end fails the loop
    // condition and is dropped.
    const std::string raw = RunCommand("ffmpeg -v error -i " + Quote(path) +
                                       " -sws_flags neighbor+accurate_rnd+bitexact -f rawvideo "
                                       "-pix_fmt bgr24 -");
    std::vector<std::vector<std::uint8_t>> frames;
    const std::size_t size = kW * kH * 3;
    for (std::size_t at = 0; at + size <= raw.size(); at += size)
      frames.emplace_back(raw.begin() + at, raw.begin() + at + size);
    return frames;
  }
  // Gives the mean absolute difference per byte. The frame is converted to true colour first, so a
  // pal8 frame is compared through its colour table, and row y of the picture is matched with row
  // y of ffmpeg's top-down output. A tolerance of 3 thus allows an average error of 3 per channel
  // value.
  static double Diff(const TDIB& dib, const std::vector<std::uint8_t>& ref) {
    const TDIB rgb = dib.ToTrueColor();
    double sum = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW * 3; ++x) sum += std::abs(rgb.ScanLine(y)[x] - ref[y * kW * 3 + x]);
    return sum / (kW * kH * 3);
  }
};

// The name lambda gives each case its own test name ending in bgr24, pal8, mjpeg or h264, so a
// failure shows which format it came from.
INSTANTIATE_TEST_SUITE_P(
    Files, AviForeignTest,
    ::testing::Values(TForeignCase{"bgr24", "-c:v rawvideo -pix_fmt bgr24", "rawvideo", 24, 0},
                      TForeignCase{"pal8", "-c:v rawvideo -pix_fmt pal8", "rawvideo", 8, 0},
                      TForeignCase{"mjpeg", "-c:v mjpeg -q:v 3", "mjpeg", 24, 3},
                      TForeignCase{"h264", "-c:v libx264 -g 4 -pix_fmt yuv420p", "libx264", 24, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(AviForeignTest, FramesReadInOrderAndOutOfOrder) {
  const TForeignCase c = GetParam();
  if (!HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  // A codec that this ffmpeg build lacks skips the case instead of failing it; the check is a
  // plain substring search in the encoder list.
  if (RunCommand("ffmpeg -hide_banner -encoders 2>/dev/null").find(c.encoder) == std::string::npos)
    GTEST_SKIP() << c.encoder << " missing";
  const std::string path = Path("foreign.avi");
  int status = 0;
  RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=s=48x32:r=10:d=1 " + std::string(c.args) +
                 " " + Quote(path),
             &status);
  ASSERT_EQ(status, 0);
  const auto reference = Reference(path);
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(kFrames));

  TVideoWriter reader;
  ASSERT_TRUE(reader.OpenInput(path));
  EXPECT_EQ(reader.InputStart(), 0);
  ASSERT_EQ(reader.InputLength(), kFrames);
  TDIB frame;
  for (int i = 0; i < kFrames; ++i) {
    ASSERT_TRUE(reader.ReadFrame(i, frame)) << i;
    EXPECT_EQ(frame.BitCount(), c.bits);
    EXPECT_LE(Diff(frame, reference[i]), c.tolerance) << "frame " << i;
  }
  // With -g 4, the h264 key frames are at most 4 apart, so these jumps go backwards over and
  // between key frames.
  for (int i : {7, 2, 3, 9, 0}) {  // backwards, across key frames
    ASSERT_TRUE(reader.ReadFrame(i, frame)) << i;
    EXPECT_LE(Diff(frame, reference[i]), c.tolerance) << "frame " << i << " out of order";
  }
  // Valid numbers run from InputStart to InputStart + InputLength - 1, here 0..9.
  EXPECT_FALSE(reader.ReadFrame(kFrames, frame));
  EXPECT_FALSE(reader.ReadFrame(-1, frame));
  EXPECT_TRUE(reader.CloseInput());
  EXPECT_FALSE(reader.CloseInput());
}

class AviReaderTest : public TempDirTest {};

// Frame numbers count from the stream's dwStart, as the file's index does.
TEST_F(AviReaderTest, StartFromStreamHeader) {
  const std::string path = Path("start.avi");
  TVideoWriter writer;
  std::vector<TDIB> pictures;
  for (int i = 0; i < 3; ++i) pictures.push_back(MakePicture(16, 8, 24, i));
  ASSERT_TRUE(writer.OpenOutput(&pictures[0], path));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(writer.WriteFrame(pictures[i].Bits(), i));
  ASSERT_TRUE(writer.CloseOutput());
  {
    TRiffFile riff = ReadRiff(path);
    // The fstream closes at the end of this block, so the patch is on disk before OpenInput reads
    // the file.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // Offset 28 in the strh data is dwStart in the AVI stream header; the four bytes write 5
    // little-endian.
    f.seekp(riff.Find("strh")->offset + 28);
    const char five[4] = {5, 0, 0, 0};
    f.write(five, 4);
  }
  ASSERT_TRUE(writer.OpenInput(path));
  EXPECT_EQ(writer.InputStart(), 5);
  EXPECT_EQ(writer.InputLength(), 3);
  TDIB frame;
  // With dwStart 5 the three frames are numbers 5, 6 and 7, so 0 is out of range.
  EXPECT_FALSE(writer.ReadFrame(0, frame));
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(writer.ReadFrame(5 + i, frame));
    EXPECT_TRUE(SamePixels(frame, pictures[i])) << i;
  }
}

constexpr int kSide = 4;  // 16 pixels, one of each of the first 16 colours

// Distinct for each of the first 16 indices: blue runs 3 to 108, green 250 down to 175, and red 1
// to 196.
TRGBQuad PaletteColour(int i) {
  return TRGBQuad{static_cast<std::uint8_t>(7 * i + 3), static_cast<std::uint8_t>(250 - 5 * i),
                  static_cast<std::uint8_t>(13 * i + 1), 0};
}

// The format block of a kSide x kSide 8-bit stream: a header of `headerSize` bytes that says
// `used` colours, `entries` table entries (the first 16 of them PaletteColour) and `trailing`
// bytes of something else.
std::vector<std::uint8_t> PaletteFormat(std::uint32_t headerSize, std::uint32_t used, int entries,
                                        int trailing) {
  // The header is zero-filled to headerSize, so a 44-byte header has four extra zero bytes before
  // the table. The fields follow the little-endian BITMAPINFOHEADER layout: size at 0, width at 4,
  // height at 8, planes and bit count packed at 12, and biClrUsed at 32.
  std::vector<std::uint8_t> format(headerSize, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) format[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(0, headerSize);
  put32(4, kSide);
  put32(8, kSide);
  put32(12, 1 | (8 << 16));  // planes, bit count
  put32(32, used);
  for (int i = 0; i < entries; ++i) {
    // Entries past 16 and the trailing bytes are 0xEE grey. Any colour taken from them instead of
    // from the first 16 entries fails the check below.
    const TRGBQuad q = i < 16 ? PaletteColour(i) : TRGBQuad{0xEE, 0xEE, 0xEE, 0};
    format.insert(format.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed, 0});
  }
  format.insert(format.end(), trailing, 0xEE);
  return format;
}

// Paletted files of other programs: the colour table holds biClrUsed entries (all 256 when it
// is 0) right behind the header, whatever the size of the format block.
TEST_F(AviReaderTest, PaletteCountFromTheHeaderNotFromTheBlockSize) {
  const struct {
    const char* name;
    std::uint32_t headerSize, used;
    int entries, trailing;
  } cases[] = {
      {"16 colours in a table of 16", 40, 16, 16, 0},
      {"biClrUsed 0 at 8 bits is 256", 40, 0, 256, 0},
      {"16 colours in a table of 256", 40, 16, 256, 0},
      {"256 colours and bytes behind them", 40, 0, 256, 36},
      {"a longer header", 44, 16, 16, 0},
      {"more colours than the block holds", 40, 200, 16, 0},
  };
  std::vector<std::uint8_t> pixels(kSide * kSide);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("palette.avi");
    // Each case overwrites the same file; the SCOPED_TRACE above names the case in any failure.
    WriteRawAvi(path, kSide, kSide, PaletteFormat(c.headerSize, c.used, c.entries, c.trailing),
                {pixels});
    TVideoWriter reader;
    ASSERT_TRUE(reader.OpenInput(path));
    TDIB frame;
    ASSERT_TRUE(reader.ReadFrame(0, frame));
    ASSERT_EQ(frame.BitCount(), 8);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const int index = frame.ScanLine(y)[x];
        // Example: y = 0, x = 1 expects pixels[(4 - 1 - 0) * 4 + 1] = pixels[13] = 13, because the
        // last stored row is the top one.
        EXPECT_EQ(index, pixels[(kSide - 1 - y) * kSide + x]) << "rows are stored bottom-up";
        // Every pixel's index is checked against its colour. The case where biClrUsed says 200 but
        // only 16 entries follow passes only if those 16 are read from right behind the header.
        EXPECT_EQ(frame.ColorTable()[index], PaletteColour(index)) << "colour " << index;
      }
    }
  }
}

TEST_F(AviReaderTest, UnreadableFiles) {
  // junk.avi holds at most the bare start of a RIFF header, and the directory path gives a third
  // way to fail.
  std::ofstream(Path("junk.avi")) << "RIFF\x10\0\0\0AVI LIST";
  TVideoWriter reader;
  // The same reader is reused, so each failed open must also leave InputLength at 0 and ReadFrame
  // failing.
  for (const std::string& path : {Path("missing.avi"), Path("junk.avi"), dir_.string()}) {
    EXPECT_FALSE(reader.OpenInput(path)) << path;
    EXPECT_EQ(reader.InputError(), path + ": cannot be read as a video file");
    EXPECT_EQ(reader.InputLength(), 0);
    TDIB frame;
    EXPECT_FALSE(reader.ReadFrame(0, frame));
  }
  EXPECT_FALSE(reader.CloseInput());
}

TEST_F(AviReaderTest, FileWithoutVideoSaysSo) {
  if (!HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  const std::string path = Path("sound.avi");
  int status = 0;
  // A sine source encoded as pcm_s16le makes an AVI with only an audio stream.
  RunCommand("ffmpeg -v error -y -f lavfi -i sine=d=0.2 -c:a pcm_s16le " + Quote(path), &status);
  ASSERT_EQ(status, 0);
  TVideoWriter reader;
  EXPECT_FALSE(reader.OpenInput(path));
  EXPECT_EQ(reader.InputError(), path + ": holds no video stream");
  EXPECT_EQ(reader.InputLength(), 0);
}

// A file cut short keeps the frames that made it to disk readable; the cut one and those after
// it read as failures, never as a picture.
TEST_F(AviReaderTest, TruncatedFile) {
  const std::string path = Path("cut.avi");
  TVideoWriter writer;
  std::vector<TDIB> pictures;
  // Four 16 by 8 pictures at 8 bits, each differing in pixels and in the red of its colour table.
  for (int i = 0; i < 4; ++i) pictures.push_back(MakePicture(16, 8, 8, i));
  ASSERT_TRUE(writer.OpenOutput(&pictures[0], path));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(writer.WriteFrame(pictures[i].Bits(), i));
  ASSERT_TRUE(writer.CloseOutput());
  const TRiffFile riff = ReadRiff(path);
  // Uncompressed frames are "00db" chunks, compressed ones "00dc"; the file holds one kind.
  const TRiffChunk* third = riff.Find("00db", 2) ? riff.Find("00db", 2) : riff.Find("00dc", 2);
  // Find counts matches from 0, so nth 2 asks for the third frame chunk.
  ASSERT_NE(third, nullptr) << "four frame chunks";
  // Cuts the file 10 bytes into the third frame's data: frames 0 and 1 stay whole, frame 2 keeps
  // 10 of its 128 bytes, and frame 3 is gone.
  std::filesystem::resize_file(path, third->offset + 10);
  ASSERT_TRUE(writer.OpenInput(path));
  ASSERT_EQ(writer.InputStart(), 0);
  TDIB frame;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(writer.ReadFrame(i, frame)) << "frame " << i << " is whole";
    EXPECT_TRUE(SamePixels(frame, pictures[i])) << "frame " << i;
  }
  EXPECT_FALSE(writer.ReadFrame(2, frame)) << "frame 2 is cut";
  EXPECT_FALSE(writer.ReadFrame(3, frame)) << "frame 3 is gone";
  // The failed reads must leave the reader able to read whole frames again.
  EXPECT_TRUE(writer.ReadFrame(1, frame)) << "and the whole ones stay readable";
  EXPECT_TRUE(SamePixels(frame, pictures[1]));
  EXPECT_TRUE(writer.CloseInput());
}

}  // namespace
