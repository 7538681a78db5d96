/*
 * Runs the command-line program's "pair" command as a separate process and checks what it writes
 * against the engine's own pictures. SetUp writes a square depth mask, as a BMP and as an 8-bit
 * PNG, and a small block picture. Pair builds the "pair MASK --image photo.bmp -o OUT" command
 * line. Source builds the engine's view source from the same inputs, so a test can compare a
 * written file with MakePairPicture, SynthesizePair or MakeMotionViews. GifFrames rebuilds the
 * full frames of a GIF so that animations can be compared pixel by pixel. Other tests check exit
 * statuses, error lines, MP4 frame counts through ffprobe, and the help text.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "cli/common/exit_status.h"
#include "cli_test_support.h"
#include "engine/pairs/pair_layouts.h"
#include "engine/pairs/view_synthesis.h"
#include "platform/bmp.h"
#include "platform/picture_file.h"
#include "platform/png.h"

namespace {

using cli_test::TResult;

// The program under test, taken from the DW_CLI macro and run by path in every test.
const std::string kCli = DW_CLI;
// Mask size in pixels; BlockPicture is half of each, so the command and Source both stretch it to
// 48 by 32.
constexpr int kW = 48, kH = 32;

// A near square on the far plane.
TDIB SquareMask() {
  TDIB m;
  m.SetColorTable(GreyRamp());
  m.SetSize(kW, kH, 8);
  // Rows 8..23 and columns 16..31 form a 16 by 16 block at grey 255, the same region WriteDeepMask
  // fills.
  for (int y = 8; y < 24; ++y)
    for (int x = 16; x < 32; ++x) m.ScanLine(y)[x] = 255;
  return m;
}

// Blocks of a few colours, half the mask's size: stretched over it, and few enough colours for
// a GIF to keep them all.
TDIB BlockPicture() {
  TDIB p;
  // 24 by 16 pixels, 3 bytes each, stored blue, green, red as GifFrames also reads them.
  p.SetSize(kW / 2, kH / 2, 24);
  for (int y = 0; y < kH / 2; ++y)
    for (int x = 0; x < kW / 2; ++x) {
      std::uint8_t* q = p.ScanLine(y) + 3 * x;
      // Blue steps through 0, 60, 120, 180 every four columns, green through 0, 80, 160 every four
      // rows, and red is 250 only in the 8 by 8 block at x 8..15, y 4..11. That makes at most 4 *
      // 3 * 2 = 24 colours, well under a GIF palette's 256.
      q[0] = static_cast<std::uint8_t>(60 * (x / 4 % 4));
      q[1] = static_cast<std::uint8_t>(80 * (y / 4 % 3));
      q[2] = static_cast<std::uint8_t>(x >= 8 && x < 16 && y >= 4 && y < 12 ? 250 : 20);
    }
  return p;
}

// A 16-bit grey PNG of one depth inside the square, 0 outside.
void WriteDeepMask(const std::string& path, int depth) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  // One 16-bit grey channel, so each row takes 2 * kW bytes.
  png_set_IHDR(png, info, kW, kH, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(2 * kW);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const int v = x >= 16 && x < 32 && y >= 8 && y < 24 ? depth : 0;
      // PNG stores 16-bit samples high byte first. For example, depth 200 * 257 + 250 = 51650 is
      // written as 201, 194, while 200 * 257 = 51400 gives 200, 200, the 16-bit form of grey 200.
      row[2 * x] = static_cast<png_byte>(v >> 8), row[2 * x + 1] = static_cast<png_byte>(v & 255);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// The frames of a GIF as shown, each a 24-bit picture: every image drawn over the one before at
// its place, its transparent pixels letting the one before show.
std::vector<TDIB> GifFrames(const std::string& path) {
  int error = 0;
  // An unreadable file gives a null handle and an empty frame list, so size checks in the callers
  // fail instead of crashing.
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  std::vector<TDIB> frames;
  if (!gif) return frames;
  TDIB canvas;
  // One canvas, the GIF's logical screen size, is kept across images, so each frame shows
  // everything drawn so far.
  canvas.SetSize(gif->SWidth, gif->SHeight, 24);
  if (DGifSlurp(gif) == GIF_OK)
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      const GifImageDesc& at = image.ImageDesc;
      // A local colour map takes precedence over the global one.
      const ColorMapObject* map = at.ColorMap ? at.ColorMap : gif->SColorMap;
      GraphicsControlBlock gcb{};
      // Starts with no transparent index, so an image without a control block draws all of its
      // pixels.
      gcb.TransparentColor = NO_TRANSPARENT_COLOR;
      DGifSavedExtensionToGCB(gif, i, &gcb);
      for (int y = 0; y < at.Height; ++y)
        for (int x = 0; x < at.Width; ++x) {
          const int index = image.RasterBits[y * at.Width + x];
          if (index == gcb.TransparentColor) continue;
          const GifColorType c = map->Colors[index];
          // The image's Left and Top place it on the canvas, 3 bytes per pixel.
          std::uint8_t* p = canvas.ScanLine(at.Top + y) + 3 * (at.Left + x);
          p[0] = c.Blue, p[1] = c.Green, p[2] = c.Red;
        }
      // Pushes a copy of the canvas as it stands after this image.
      frames.push_back(canvas);
    }
  DGifCloseFile(gif, &error);
  return frames;
}

using cli_test::SamePixels;

class DotweaveCliPair : public cli_test::TScratch {
 protected:
  void SetUp() override {
    TScratch::SetUp();
    // The PNG copy of the mask serves the 8-bit PNG comparison and the truncated-file case.
    WriteBmp(SquareMask(), Path("mask.bmp"));
    WritePng(SquareMask(), Path("mask.png"));
    WriteBmp(BlockPicture(), Path("photo.bmp"));
  }
  TResult Pair(const std::string& out, std::vector<std::string> extra,
               const std::string& mask = "mask.bmp") const {
    // Mask, picture and output always come first; tests append their options after them.
    std::vector<std::string> args = {"pair", Path(mask), "--image", Path("photo.bmp"),
                                     "-o",   Path(out)};
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(kCli, args);
  }
  // The engine's own views of the fixture.
  static TViewSource Source(const TDIB& mask, TMaskDepth kind = TMaskDepth::kGrey8) {
    // Uses the same mask, the same BlockPicture and the same kW by kH size as the command, so its
    // pictures can match the files exactly.
    return MakeViewSource(mask, kind, BlockPicture(), kW, kH, 100);
  }
};

// Each still layout is the engine's picture for the strength and depth rule the command line and
// the settings give.
TEST_F(DotweaveCliPair, StillLayoutsAreTheEnginesPictures) {
  // The output's extension picks the format, and params hold the strength and depth the engine
  // should have used. Side-by-side layouts are 2 * kW wide, over-under is 2 * kH tall, and
  // anaglyphs keep the mask size.
  struct Case {
    std::string out;
    std::vector<std::string> extra;
    TPairLayout layout;
    TViewParams params;
    int w, h;
  } cases[] = {
      {"default.bmp", {}, TPairLayout::kCross, {13.75, 30}, 2 * kW, kH},
      {"cross.png",
       {"--layout", "cross", "--strength", "50"},
       TPairLayout::kCross,
       {50, 30},
       2 * kW,
       kH},
      {"parallel.bmp",
       {"--layout", "parallel", "--set", "DDepth=11"},
       TPairLayout::kParallel,
       {13.75, 11},
       2 * kW,
       kH},
      {"ou.png",
       {"--layout", "over-under", "--strength", "40.5"},
       TPairLayout::kOverUnder,
       {40.5, 30},
       kW,
       2 * kH},
      // Base 200 of 640: the stereogram's period carries over as the strength.
      {"base.bmp",
       {"--layout", "anaglyph", "--set", "Base=200"},
       TPairLayout::kAnaglyph,
       {31.25, 30},
       kW,
       kH},
      {"plain.png",
       {"--layout", "anaglyph-plain", "--strength", "60", "--set", "DDepth=20"},
       TPairLayout::kAnaglyphPlain,
       {60, 20},
       kW,
       kH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    const TResult r = Pair(c.out, c.extra);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const TDIB got = ReadPicture(Path(c.out));
    EXPECT_EQ(got.Width(), c.w);
    EXPECT_EQ(got.Height(), c.h);
    // Only BMP and PNG outputs appear here, so a pixel-exact match is expected.
    EXPECT_TRUE(SamePixels(got, MakePairPicture(Source(SquareMask()), c.params, c.layout)));
  }
  // The two halves differ: there is depth to see.
  const TDIB cross = ReadPicture(Path("cross.png")).ToTrueColor();
  bool differ = false;
  for (int y = 0; y < kH && !differ; ++y)
    differ = std::memcmp(cross.ScanLine(y), cross.ScanLine(y) + 3 * kW, 3 * kW) != 0;
  EXPECT_TRUE(differ);
  // A JPEG by its quality; only its size is certain.
  ASSERT_EQ(Pair("pair.jpg", {"--quality", "90"}).status, 0);
  const TDIB jpeg = ReadPicture(Path("pair.jpg"));
  // Packs both sizes into one number, 96 * 1000 + 32 = 96032, so a single check reports both.
  EXPECT_EQ(jpeg.Width() * 1000 + jpeg.Height(), 2 * kW * 1000 + kH);
}

// A 16-bit mask keeps its depths between the greys; an 8-bit PNG mask is read as before.
TEST_F(DotweaveCliPair, SixteenBitMasksKeepTheirDepths) {
  // 51650 lies between grey 200 (51400) and grey 201 (51657), a depth that 8 bits cannot hold.
  WriteDeepMask(Path("deep.png"), 200 * 257 + 250);
  ASSERT_EQ(Pair("deep.bmp", {"--strength", "100"}, "deep.png").status, 0);
  ASSERT_EQ(Pair("grey.bmp", {"--strength", "100"}, "mask.png").status, 0);
  TMaskDepth kind = TMaskDepth::kGrey8;
  // LoadViewMask reports the mask's kind through the reference; a 16-bit PNG must come back as
  // kPacked16.
  const TDIB deepMask = LoadViewMask(Path("deep.png"), kind);
  EXPECT_EQ(kind, TMaskDepth::kPacked16);
  EXPECT_TRUE(SamePixels(ReadBmp(Path("deep.bmp")),
                         MakePairPicture(Source(deepMask, kind), {100, 30}, TPairLayout::kCross)));
  EXPECT_TRUE(SamePixels(ReadBmp(Path("grey.bmp")),
                         MakePairPicture(Source(SquareMask()), {100, 30}, TPairLayout::kCross)));
  WriteDeepMask(Path("deep200.png"), 200 * 257);
  ASSERT_EQ(Pair("deep200.bmp", {"--strength", "100"}, "deep200.png").status, 0);
  // The two 16-bit masks differ only in their low byte, so differing pictures show that the low
  // byte reaches the render.
  EXPECT_FALSE(SamePixels(ReadBmp(Path("deep.bmp")), ReadBmp(Path("deep200.bmp"))));
}

TEST_F(DotweaveCliPair, WiggleAndSweepGifsHoldTheViewsInTurn) {
  const TViewSource source = Source(SquareMask());
  // No --layout with a .gif output gives the two-frame wiggle of the left and right views.
  ASSERT_EQ(Pair("w.gif", {"--strength", "50"}).status, 0);
  const std::vector<TDIB> wiggle = GifFrames(Path("w.gif"));
  const TStereoViews pair = SynthesizePair(source, {50, 30});
  ASSERT_EQ(wiggle.size(), 2u);
  EXPECT_TRUE(SamePixels(wiggle[0], pair.Left));
  EXPECT_TRUE(SamePixels(wiggle[1], pair.Right));

  const TResult r =
      Pair("s.gif", {"--layout", "sweep", "--views", "4", "--fps", "20", "--strength", "50"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<TDIB> sweep = GifFrames(Path("s.gif"));
  const std::vector<TDIB> views = MakeMotionViews(source, {50, 30}, TPairLayout::kSweep, 4);
  // A sweep runs forward through the views and back without repeating the ends, so 4 views give 2
  // * 4 - 2 = 6 frames.
  const int order[] = {0, 1, 2, 3, 2, 1};
  ASSERT_EQ(sweep.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(SamePixels(sweep[i], views[order[i]])) << "frame " << i;
}

TEST_F(DotweaveCliPair, Mp4HoldsTheLoopForThreeSeconds) {
  // Skipped rather than failed when ffprobe is not on the PATH.
  if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffprobe missing";
  struct Case {
    std::vector<std::string> extra;
    const char* probe;  // width, height, rate, frames
  } cases[] = {
      {{}, "48,32,6/1,18"},                                                     // 9 loops of 2
      {{"--layout", "sweep", "--views", "3", "--fps", "10"}, "48,32,10/1,32"},  // 8 loops of 4
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Pair("m.mp4", c.extra).status, 0);
    const std::string out = Path("probe.txt");
    // With -count_frames, nb_read_frames counts decoded frames. csv=p=0 prints the bare values,
    // comma-separated in the order of the probe strings.
    ASSERT_EQ(std::system(("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                           "stream=width,height,nb_read_frames,r_frame_rate -of csv=p=0 " +
                           cli_test::Quote(Path("m.mp4")) + " >" + cli_test::Quote(out))
                              .c_str()),
              0);
    EXPECT_EQ(cli_test::Slurp(out), std::string(c.probe) + "\n");
  }
}

TEST_F(DotweaveCliPair, CommandLineMistakesAndBadValues) {
  const std::string mask = Path("mask.bmp"), photo = Path("photo.bmp");
  // In order: no --image, no mask, no -o, and two masks.
  const std::vector<std::vector<std::string>> incomplete = {
      {"pair", mask, "-o", Path("o.png")},
      {"pair", "--image", photo, "-o", Path("o.png")},
      {"pair", mask, "--image", photo},
      {"pair", mask, mask, "--image", photo, "-o", Path("o.png")},
  };
  // Output and options after "pair MASK --image PICTURE".
  const std::vector<std::vector<std::string>> wrong = {
      {"o.png", "--layout", "side"},  {"o.png", "--layout", "wiggle"},
      {"o.gif", "--layout", "cross"}, {"o.txt"},
      {"o.png", "--views", "4"},      {"o.gif", "--views", "4"},
      {"o.png", "--fps", "4"},        {"o.gif", "--layout", "sweep", "--views", "1"},
      {"o.png", "--strength", "0"},   {"o.png", "--strength", "101"},
      {"o.png", "--strength", "5x"},  {"o.png", "--strength", "nan"},
      {"o.png", "--texture", photo},  {"o.gif", "--codec", "FFV1"},
  };
  std::vector<std::vector<std::string>> cases = incomplete;
  for (const auto& w : wrong) {
    std::vector<std::string> args = {"pair", mask, "--image", photo, "-o", Path(w[0])};
    args.insert(args.end(), w.begin() + 1, w.end());
    cases.push_back(args);
  }
  for (const auto& args : cases) {
    // A value out of range is said in one line; a command of the wrong form gets the usage too.
    const std::string& last = args.back();
    const std::string& option = args[args.size() - 2];
    // Value errors are any --strength value, the unknown layout name "side", and a sweep of 1
    // view. Every other case, such as a wrong extension for the layout or an option that does not
    // apply to the format, is a usage error.
    const bool badValue =
        option == "--strength" || (option == "--layout" && last == "side") || last == "1";
    const TResult r = Run(kCli, args);
    EXPECT_EQ(r.status, badValue ? kExitBadValue : kExitUsage) << last << ": " << r.err;
    EXPECT_EQ(r.err.find("usage: ") != std::string::npos, !badValue) << r.err;
  }
  // No failing command may leave a file behind.
  EXPECT_TRUE(OtherFiles({"mask.bmp", "mask.png", "photo.bmp"}).empty());
}

// Inputs that cannot be read and outputs that cannot be written: one line naming the file, and an
// earlier output stays as it was.
TEST_F(DotweaveCliPair, BadFilesExitWithOneLine) {
  const std::string bytes = cli_test::Slurp(Path("mask.png"));
  // A truncated PNG: its header is valid but its data ends halfway.
  std::ofstream(Path("half.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  std::ofstream(Path("text.bmp")) << "no picture";
  struct Case {
    std::string mask, image, out, named;
  } cases[] = {
      {"missing.bmp", "photo.bmp", "o.png", "missing.bmp"},
      {"mask.bmp", "missing.jpg", "o.png", "missing.jpg"},
      {"half.png", "photo.bmp", "o.gif", "half.png"},
      {"mask.bmp", "half.png", "o.bmp", "half.png"},
      {"text.bmp", "photo.bmp", "o.mp4", "text.bmp"},
      {"mask.bmp", "photo.bmp", "no/such/folder/o.png", "o.png"},
      {"mask.bmp", "photo.bmp", "no/such/folder/o.gif", "o.gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask + " " + c.image + " " + c.out);
    // Outputs in a folder that does not exist must fail as unwritable. For the others an earlier
    // file is planted first, and the failure must come from reading an input.
    const bool earlier = c.out.find('/') == std::string::npos;
    if (earlier) std::ofstream(Path(c.out)) << "earlier";
    const TResult r =
        Run(kCli, {"pair", Path(c.mask), "--image", Path(c.image), "-o", Path(c.out)});
    EXPECT_EQ(r.status, earlier ? kExitUnreadable : kExitUnwritable) << r.err;
    EXPECT_EQ(cli_test::LineCount(r.err), 1) << r.err;
    // The missing-folder cases only require the base name, since the message may name the file
    // without its path.
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    if (earlier) EXPECT_EQ(cli_test::Slurp(Path(c.out)), "earlier");
    // Removed so that the final check sees no stray files.
    if (earlier) std::filesystem::remove(Path(c.out));
  }
  EXPECT_TRUE(OtherFiles({"mask.bmp", "mask.png", "photo.bmp", "half.png", "text.bmp"}).empty());
}

TEST_F(DotweaveCliPair, HelpNamesTheCommandAndItsOptions) {
  const TResult r = Run(kCli, {"--help"});
  ASSERT_EQ(r.status, 0);
  for (const char* word : {"dotweave-cli pair MASK", "--image PICTURE", "--layout L",
                           "--strength PCT", "--views N", "anaglyph-plain", "over-under", "sweep"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
