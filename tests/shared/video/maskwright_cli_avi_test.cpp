// maskwright-cli export to .avi goes through TVideoWriter.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <fstream>

#include "cli/common/exit_status.h"
#include "avi_test_util.h"
#include "platform/color.h"
#include "shared/video/avi_video.h"
#include "shared/video/video_codecs.h"

using namespace avitest;

namespace {

// Both paths come from build macros; SetUp skips every test when either is missing.
const std::string kCli = DW_BINARY_DIR "/cli/maskwright-cli/maskwright-cli";
const std::string kModel = DW_SOURCE_DIR "/assets/samples/torus.3ds";

class MaskwrightCliAviTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (!fs::exists(kCli) || !fs::exists(kModel)) GTEST_SKIP() << "maskwright-cli not built";
  }
  // Runs the exporter with size 120 x 100 and six frames, drops its standard error, and returns
  // the exit code taken with WEXITSTATUS.
  int Export(const std::string& out, const std::string& extra,
             const std::string& model = kModel) {
    int status = 0;
    RunCommand(Quote(kCli) + " export " + Quote(model) + " -o " + Quote(out) +
                   " --size 120x100 --frames 6 " + extra + " 2>/dev/null",
               &status);
    return WEXITSTATUS(status);
  }
  // The edges of a cube as twelve thin bars: the thin parts a lossy codec smears first.
  std::string WireCube() const {
    // Writes an OBJ file of twelve boxes, each 2 long and 2t = 0.08 thick.
    const std::string path = Path("wirecube.obj");
    std::ofstream obj(path);
    const double t = 0.04;
    int base = 0;
    // Vertices come in x, y, z loop order, so corner (xi, yi, zi) has index 4*xi + 2*yi + zi. The
    // six quads use these indices, shifted by base and made 1-based for OBJ.
    auto bar = [&](double x0, double y0, double z0, double x1, double y1, double z1) {
      for (double x : {x0, x1})
        for (double y : {y0, y1})
          for (double z : {z0, z1}) obj << "v " << x << ' ' << y << ' ' << z << '\n';
      for (const int* q : {(const int[]){0, 1, 3, 2}, (const int[]){4, 6, 7, 5},
                           (const int[]){0, 4, 5, 1}, (const int[]){2, 3, 7, 6},
                           (const int[]){0, 2, 6, 4}, (const int[]){1, 5, 7, 3}})
        obj << "f " << base + q[0] + 1 << ' ' << base + q[1] + 1 << ' ' << base + q[2] + 1 << ' '
            << base + q[3] + 1 << '\n';
      base += 8;
    };
    // Four (a, b) pairs times three bars, one per axis, give the twelve edges at ±1.
    for (double a : {-1.0, 1.0})
      for (double b : {-1.0, 1.0}) {
        bar(-1, a - t, b - t, 1, a + t, b + t);
        bar(a - t, -1, b - t, a + t, 1, b + t);
        bar(a - t, b - t, -1, a + t, b + t, 1);
      }
    return path;
  }
};

TEST_F(MaskwrightCliAviTest, UncompressedDepthMasks) {
  const std::string out = Path("turn.avi");
  // The --fps value must appear as dwRate.
  ASSERT_EQ(Export(out, "--fps 12 --turns 1,0,0"), 0);
  const TRiffFile riff = ReadRiff(out);
  ASSERT_NE(riff.Find("strh"), nullptr);
  EXPECT_EQ(riff.U32(riff.Find("strh")->offset + 24), 12u) << "dwRate";
  TVideoWriter reader;
  ASSERT_TRUE(reader.OpenInput(out));
  ASSERT_EQ(reader.InputLength(), 6);
  TDIB first, last;
  ASSERT_TRUE(reader.ReadFrame(0, first));
  ASSERT_TRUE(reader.ReadFrame(2, last));
  // Uncompressed depth masks stay 8-bit with the grey table; frames 0 and 2 must differ because
  // the model turns.
  EXPECT_EQ(first.BitCount(), 8);
  EXPECT_EQ(first.Width(), 120);
  EXPECT_EQ(first.ColorTable(), GreyRamp()) << "depth masks keep their grey table";
  EXPECT_FALSE(SamePixels(first, last)) << "the model turns";
}

// Peak signal-to-noise ratio in dB of a decoded frame against the lossless one.
double Psnr(const TDIB& lossless, const TDIB& decoded) {
  // Both frames are turned into 24 bits and the squared error is averaged over every colour byte;
  // a zero error gives 99. Example: an mse of 10.3 gives 10 * log10(65025 / 10.3), about 38 dB,
  // the bound the next test asks for.
  const TDIB a = lossless.ToTrueColor(), b = decoded.ToTrueColor();
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width() * 3; ++x) {
      const double d = a.ScanLine(y)[x] - b.ScanLine(y)[x];
      sum += d * d;
    }
  const double mse = sum / (3.0 * a.Width() * a.Height());
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Quality 0, the default, gives every lossy codec a picture that keeps the depths, even of the
// thin bars of a wire cube at a small size (the worst case measured; 75 % gave 33 dB there).
TEST_F(MaskwrightCliAviTest, DefaultQualityKeepsTheDepthsForEveryLossyCodec) {
  const std::string model = WireCube();
  const std::string turn = " --size 160x120 --turns 1,1,0";
  // The reference file is written uncompressed from the same model with the same turn.
  ASSERT_EQ(Export(Path("lossless.avi"), turn, model), 0);
  int tested = 0;
  for (const char* code : {"MJPG", "H264", "FMP4"}) {
    if (!FindAvailableCodec(MakeFourCC(code[0], code[1], code[2], code[3]))) continue;
    SCOPED_TRACE(code);
    const std::string out = Path(std::string(code) + ".avi");
    ASSERT_EQ(Export(out, std::string("--codec ") + code + turn, model), 0);
    TVideoWriter lossless, lossy;
    ASSERT_TRUE(lossless.OpenInput(Path("lossless.avi")));
    ASSERT_TRUE(lossy.OpenInput(out));
    ASSERT_EQ(lossy.InputLength(), 6);
    for (int i = 0; i < 6; ++i) {
      TDIB a, b;
      ASSERT_TRUE(lossless.ReadFrame(i, a));
      ASSERT_TRUE(lossy.ReadFrame(i, b));
      // Each of the six frames must reach 38 dB or more against the reference.
      EXPECT_GE(Psnr(a, b), 38.0) << "frame " << i;
    }
    ++tested;
  }
  if (tested == 0) GTEST_SKIP() << "no lossy encoder";
}

TEST_F(MaskwrightCliAviTest, QualityOptionReachesTheEncoder) {
  if (!FindAvailableCodec(MakeFourCC('M', 'J', 'P', 'G'))) GTEST_SKIP() << "no MJPG encoder";
  ASSERT_EQ(Export(Path("low.avi"), "--codec MJPG --quality 5"), 0);
  ASSERT_EQ(Export(Path("high.avi"), "--codec MJPG --quality 100"), 0);
  // Quality 5 must give a smaller file than quality 100, and 101 and -1 must fail with
  // kExitBadValue.
  EXPECT_LT(fs::file_size(Path("low.avi")), fs::file_size(Path("high.avi")));
  EXPECT_EQ(Export(Path("bad.avi"), "--codec MJPG --quality 101"), kExitBadValue);
  EXPECT_EQ(Export(Path("bad.avi"), "--codec MJPG --quality -1"), kExitBadValue);
}

// A codec that cannot take the picture says so in one warning line; the frames are written.
TEST_F(MaskwrightCliAviTest, CodecFallbackGivesAWarning) {
  if (!FindAvailableCodec(MakeFourCC('H', '2', '6', '4'))) GTEST_SKIP() << "no H.264 encoder";
  int status = 0;
  const std::string out = Path("odd.avi");
  // "2>&1 >/dev/null" joins standard error to the captured pipe before standard output is
  // discarded, so err holds only the warning. The width 121 is the one the warning must name.
  const std::string err =
      RunCommand(Quote(kCli) + " export " + Quote(kModel) + " -o " + Quote(out) +
                     " --size 121x100 --frames 3 --codec H264" + " 2>&1 >/dev/null",
                 &status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(err,
            "maskwright-cli: warning: codec H264 cannot take a 121 x 100 picture; writing "
            "uncompressed frames\n");
  TVideoWriter reader;
  ASSERT_TRUE(reader.OpenInput(out));
  EXPECT_EQ(reader.InputLength(), 3);
  const TRiffFile riff = ReadRiff(out);
  // An fccHandler of 0 in the stream header marks uncompressed frames.
  EXPECT_EQ(riff.U32(riff.Find("strh")->offset + 4), 0u) << "uncompressed";
}

TEST_F(MaskwrightCliAviTest, CodecAndErrors) {
  if (FindAvailableCodec(MakeFourCC('F', 'F', 'V', '1'))) {
    ASSERT_EQ(Export(Path("ffv1.avi"), "--codec FFV1"), 0);
    const TRiffFile riff = ReadRiff(Path("ffv1.avi"));
    EXPECT_EQ(riff.U32(riff.Find("strh")->offset + 4), MakeFourCC('F', 'F', 'V', '1'));
  }
  // An unknown four-character code still succeeds; a missing folder gives kExitUnwritable, and a
  // code that is too long or a zero rate gives kExitBadValue.
  EXPECT_EQ(Export(Path("none.avi"), "--codec ABCD"), 0) << "unknown codecs write uncompressed";
  EXPECT_EQ(Export(Path("missing/out.avi"), ""), kExitUnwritable);
  EXPECT_EQ(Export(Path("bad.avi"), "--codec TOOLONG"), kExitBadValue);
  EXPECT_EQ(Export(Path("bad.avi"), "--fps 0"), kExitBadValue);
}

}  // namespace
