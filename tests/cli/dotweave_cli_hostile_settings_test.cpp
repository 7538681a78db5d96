// Hand-edited or damaged settings files: every one renders within sane limits or stops with one
// clear line; none reaches undefined behaviour (this suite also runs in the sanitizer build).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "cli/common/exit_status.h"
#include "cli_test_support.h"
#include "platform/bmp.h"
#include "platform/jpeg.h"

namespace {

using cli_test::TResult;

// Path of the tool under test, from the DW_CLI macro.
const std::string kCli = DW_CLI;

struct HostileCase {
  const char* what;
  std::string config;
  // The output name; the JPEG quality cases use o.jpg so that the quality setting matters.
  const char* output = "o.png";
};

std::string Garbage(std::size_t size, unsigned seed) {
  // A seeded mt19937, so the same seed always yields the same bytes and the cases repeat exactly.
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(rng() & 255);
  return bytes;
}

std::string ManyColours(int count, bool gradient) {
  // std::to_string of the bool writes UseGradient=0 or UseGradient=1.
  std::string text = "[Options]\nRandm=1\nUseGradient=" + std::to_string(gradient) + "\n[Colors]\n";
  // long long keeps i * 2654435 from overflowing int at large counts (99999 * 2654435 is about
  // 2.65e11). The modulo keeps each key within 24 bits; i = 7 gives 18581045 % 16777216 = 1803829.
  for (long long i = 0; i < count; ++i) text += std::to_string(i * 2654435 % 16777216) + "=0\n";
  return text;
}

std::vector<HostileCase> Cases() {
  // Each case starts from one of two headers: random dots with a [Blending] section, or random
  // dots at a fixed 320 x 240 output.
  const std::string blend = "[Options]\nRandm=1\n[Blending]\n";
  const std::string opts = "[Options]\nRandm=1\nCustomRez=1\nPWidth=320\nPHeight=240\n";
  // Values sit at the int extremes, beyond them, are negative or are out of range, so each
  // setting's parsing and use is pushed to its limits.
  return {
      {"huge volume", blend + "Volume=100000\n"},
      {"negative volume", blend + "Volume=-100000\n"},
      {"largest vertical centre", blend + "VertCoord=2147483647\nEffect=3\n"},
      {"smallest horizontal centre", blend + "HorCoord=-2147483648\nEffect=1\n"},
      {"star far away", blend + "HorCoord=2147483647\nVertCoord=-2147483648\nEffect=4\n"},
      {"circle far away", blend + "HorCoord=2147483647\nVertCoord=2147483647\nEffect=5\n"},
      {"ellipse far away", blend + "HorCoord=-2147483648\nVertCoord=2147483647\nEffect=6\n"},
      {"horizontal edge", blend + "HorCoord=-2147483648\nEffect=0\n"},
      {"vertical edge", blend + "VertCoord=-2147483648\nEffect=2\nInverse=1\n"},
      {"inverse huge volume", blend + "Volume=2147483647\nInverse=1\n"},
      {"unknown effect", blend + "Effect=99\n"},
      {"negative effect", blend + "Effect=-1\n"},
      {"colour beyond 24 bits", blend + "Color=0x7FFFFFFF\n"},
      {"negative colour", blend + "Color=-1\n"},
      {"hexadecimal overflow", blend + "Volume=0xFFFFFFFFFFFF\nVertCoord=0x80000000\n"},
      {"decimal overflow", blend + "HorCoord=99999999999999999999\n"},
      {"most dots", opts + "DotNum=2147483647\n"},
      {"negative dots", opts + "DotNum=-2147483648\n"},
      {"largest blur", opts + "Blur=2147483647\n"},
      {"negative blur", opts + "Blur=-5\n"},
      {"largest percentage", opts + "PerSent=2147483647\n"},
      {"negative percentage", opts + "PerSent=-2147483648\n"},
      {"JPEG quality too high", opts + "JpegQual=1000\n", "o.jpg"},
      {"JPEG quality negative", opts + "JpegQual=-2147483648\n", "o.jpg"},
      {"unknown algorithm", opts + "Algorithm=2147483647\n"},
      {"negative algorithm", opts + "Algorithm=-7\n"},
      {"largest base", opts + "Base=2147483647\nAutoBase=0\n"},
      {"odd largest base", opts + "Base=2147483647\n"},
      {"smallest depth", opts + "DDepth=-2147483648\n"},
      {"largest depth", opts + "DDepth=2147483647\n"},
      {"largest oversampling", opts + "Oversampling=2147483647\n"},
      {"sideways direction", opts + "RenderDirection=5\n"},
      {"largest width", "[Options]\nRandm=1\nCustomRez=1\nPWidth=2147483647\n"},
      {"largest height", "[Options]\nRandm=1\nCustomRez=1\nPHeight=2147483647\n"},
      {"largest preset", "[Options]\nRandm=1\nResolution=2147483647\n"},
      {"texture mode beyond range", opts + "Randm=0\nStretchMode=2147483647\n"},
      {"texture mode negative", opts + "Randm=0\nStretchMode=-2147483648\n"},
      {"8 bits with odd values", opts + "BitRate=8\nDotNum=-1\nBlur=7\n"},
      {"thousands of colours", ManyColours(5000, false)},
      {"thousands of gradient colours", ManyColours(5000, true)},
      {"binary garbage", Garbage(4096, 1)},
      {"garbage with sections",
       "[Options]\n" + Garbage(2048, 2) + "\n[Blending]\n" + Garbage(2048, 3)},
      {"very long line", "[Options]\nRandm=1\nDotNum=" + std::string(100000, '9') + "\n"},
  };
}

const std::string kColoursCut =
    "dotweave-cli: warning: Only the first 50 random-dot colours of the settings are used.\n";

// Needs no state beyond the scratch folder.
class DotweaveCliHostileSettings : public cli_test::TScratch {};

TEST_F(DotweaveCliHostileSettings, EachRendersOrStopsWithOneLine) {
  TDIB mask;
  mask.SetColorTable(GreyRamp());
  mask.SetSize(40, 30, 8);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) mask.ScanLine(y)[x] = static_cast<std::uint8_t>(x * 6);
  WriteBmp(mask, Path("mask.bmp"));
  WriteBmp(mask, Path("texture.bmp"));
  for (const HostileCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    std::ofstream(Path("hostile.cfg"), std::ios::binary) << c.config;
    const std::string out = Path(c.output);
    // Removed first, so the existence checks below reflect only this run.
    std::filesystem::remove(out);
    const TResult r = Run(kCli, {"render", Path("mask.bmp"), "-o", out, "--config",
                                 Path("hostile.cfg"), "--texture", Path("texture.bmp"), "--blend"});
    // A successful run must leave the output. Only the two cases whose name contains colours
    // (thousands of colours and thousands of gradient colours) expect the cut warning. colour
    // beyond 24 bits and negative colour must print nothing.
    if (r.status == 0) {
      EXPECT_TRUE(std::filesystem::exists(out));
      // Colour lists are cut to what the engine uses, with one warning.
      if (std::string(c.what).find("colours") != std::string::npos)
        EXPECT_EQ(r.err, kColoursCut);
      else
        EXPECT_EQ(r.err, "");
    } else {
      // Binary bytes make the file no settings file at all: an input that cannot be read.
      const bool binary = c.config.find('\0') != std::string::npos;
      // A NUL byte anywhere in the config is what marks it binary, expected as kExitUnreadable
      // with not a text file; other refusals must be bad values.
      EXPECT_EQ(r.status, binary ? kExitUnreadable : kExitBadValue) << r.err;
      if (binary) EXPECT_NE(r.err.find("not a text file"), std::string::npos) << r.err;
      EXPECT_EQ(cli_test::LineCount(r.err), 1) << r.err;
      EXPECT_FALSE(std::filesystem::exists(out));
    }
  }
}

// Settings files that are no settings: refused with one line naming the file and what it is.
TEST_F(DotweaveCliHostileSettings, SettingsFileThatIsNoTextIsRefused) {
  TDIB picture;
  picture.SetSize(8, 8, 24);
  // An 8 x 8 24-bit picture is written both as the mask and as a JPEG that then serves as the
  // settings file.
  WriteBmp(picture, Path("mask.bmp"));
  WriteJpeg(picture, Path("photo.jpg"), 80);
  struct TCase {
    std::string config;
    const char* reason;
  };
  for (const TCase& c :
       {TCase{Path("photo.jpg"), "not a text file"}, TCase{"/dev/zero", "is a device, not a file"},
        TCase{dir_.string(), "is a folder, not a file"}}) {
    SCOPED_TRACE(c.config);
    const TResult r = Run(kCli, {"render", Path("mask.bmp"), "-o", Path("o.png"), "--config",
                                 c.config, "--set", "Randm=1"});
    EXPECT_EQ(r.status, kExitUnreadable);
    // The whole of standard error must be the tool's prefix, the path as given and the reason, on
    // one line.
    EXPECT_EQ(r.err, "dotweave-cli: " + c.config + ": " + c.reason + "\n");
    EXPECT_FALSE(std::filesystem::exists(Path("o.png")));
  }
}

// 100 000 colours (it took 22 s) are read in time linear in the file and cut with a warning.
TEST_F(DotweaveCliHostileSettings, HundredThousandColoursAreCutWithAWarning) {
  TDIB mask;
  mask.SetSize(16, 8, 24);
  // Fills the first 24 bytes of row 4, which are the first 8 of its 16 pixels, with 200.
  std::fill_n(mask.ScanLine(4), 3 * 8, std::uint8_t{200});  // some depth
  WriteBmp(mask, Path("mask.bmp"));
  // 100000 colours, far more than the 50 the warning says are used.
  std::ofstream(Path("colours.cfg"), std::ios::binary) << ManyColours(100000, false);
  const TResult r =
      Run(kCli, {"render", Path("mask.bmp"), "-o", Path("o.png"), "--config", Path("colours.cfg"),
                 "--set", "CustomRez=1", "--set", "PWidth=200", "--set", "PHeight=32"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The run succeeds and prints the cut warning and nothing else.
  EXPECT_EQ(r.err, kColoursCut);
}

}  // namespace
