/*
 * Runs the command-line program's "render" command as a separate process and checks the files it
 * writes and the messages it prints. The one-row fixture uses a 24-pixel mask with a raised run
 * and a six-colour texture, and OneRowArgs pins every size setting, so each output pixel reads
 * back as a letter A..F. The sphere mask is a larger smooth input for the other tests. Together
 * they cover repeatability, the order in which defaults, the config file and --set apply, even
 * Base, output formats, PNG against BMP, blending, usage errors, help, progress and warnings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/common/exit_status.h"
#include "cli_test_support.h"
#include "platform/bmp.h"
#include "platform/jpeg.h"
#include "platform/png.h"

namespace {

using cli_test::TResult;

const std::string kCli = DW_CLI;

// Six pattern colours A..F; all lie in the halftone cube, so 8-bit mode keeps them exactly.
const TColor kLetters[6] = {MakeColor(255, 0, 0),   MakeColor(0, 255, 0),   MakeColor(0, 0, 255),
                            MakeColor(255, 255, 0), MakeColor(0, 255, 255), MakeColor(255, 0, 255)};

// Every pixel is set to value, with a grey colour table.
TDIB Grey8(int w, int h, int value) {
  TDIB d;
  d.SetColorTable(GreyRamp());
  d.SetSize(w, h, 8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d.ScanLine(y)[x] = static_cast<std::uint8_t>(value);
  return d;
}

// 24-bit rows hold blue, green, red, 3 bytes per pixel.
void SetPixel24(TDIB& d, int x, int y, TColor c) {
  std::uint8_t* p = d.ScanLine(y) + 3 * x;
  p[0] = static_cast<std::uint8_t>(ColorB(c));
  p[1] = static_cast<std::uint8_t>(ColorG(c));
  p[2] = static_cast<std::uint8_t>(ColorR(c));
}

// Maps each pixel of row 0 to the letter of the kLetters colour it equals exactly, or '?' if none;
// the six colours are distinct, so at most one matches.
std::string Letters(const TDIB& row) {
  std::string s;
  for (int x = 0; x < row.Width(); ++x) {
    const TColor c = row.PixelColor(x, 0);
    char letter = '?';
    for (int i = 0; i < 6; ++i)
      if (kLetters[i] == c) letter = static_cast<char>('A' + i);
    s += letter;
  }
  return s;
}

class DotweaveCli : public cli_test::TScratch {
 protected:
  void WriteOneRowFixture() {
    TDIB mask = Grey8(24, 1, 0);
    // Columns 10..13 raised to 255; the rest stay at depth 0.
    for (int x = 10; x <= 13; ++x) mask.ScanLine(0)[x] = 255;
    WriteBmp(mask, Path("row_mask.bmp"));
    TDIB tex;
    tex.SetSize(6, 1, 24);
    // The texture row reads "ABCDEF".
    for (int i = 0; i < 6; ++i) SetPixel24(tex, i, 0, kLetters[i]);
    WriteBmp(tex, Path("letters.bmp"));
  }
  std::vector<std::string> OneRowArgs(int algorithm, int direction, int bits,
                                      const std::string& out) {
    // CustomRez=1 lets PWidth and PHeight fix the 24 by 1 output. Base 6 equals the texture width,
    // so a flat stretch repeats ABCDEF, as the expected strings begin.
    return {"render",    Path("row_mask.bmp"),
            "-o",        Path(out),
            "--texture", Path("letters.bmp"),
            "--set",     "CustomRez=1",
            "--set",     "PWidth=24",
            "--set",     "PHeight=1",
            "--set",     "Base=6",
            "--set",     "Oversampling=1",
            "--set",     "DDepth=14",
            "--set",     "PerSent=100",
            "--set",     "StretchMode=0",
            "--set",     "Algorithm=" + std::to_string(algorithm),
            "--set",     "RenderDirection=" + std::to_string(direction),
            "--set",     "BitRate=" + std::to_string(bits)};
  }
  void WriteSphereMask(const std::string& name) {
    TDIB mask = Grey8(64, 48, 0);
    // A disc of radius 20 centred at (32, 24). Its grey is 255 - 10 * d / 40 for squared distance
    // d: 255 at the centre, 255 - 99 = 156 at d = 399, and 0 outside.
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const int dx = x - 32, dy = y - 24;
        if (dx * dx + dy * dy < 400)
          mask.ScanLine(y)[x] = static_cast<std::uint8_t>(255 - 10 * (dx * dx + dy * dy) / 40);
      }
    WriteBmp(mask, Path(name));
  }
};

TEST_F(DotweaveCli, OneRowExampleGivesTheDefinedStrings) {
  WriteOneRowFixture();
  struct Case {
    int algorithm, direction;
    const char* expected;
  } cases[] = {
      {0, 1, "ABCDEFABCDEFADEFAFADEFAF"},
      {1, 1, "DEDEFCDEDEFCDEFCDCDEFCDC"},
      {2, 1, "DDDABCDDDABCDABCCCDABCCC"},
      {2, -1, "DABABCDABABCDEFABCDEFABC"},
  };
  // Each case must give the same string at both bit depths, since the letter colours survive 8-bit
  // mode.
  for (int bits : {24, 8}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("algorithm " + std::to_string(c.algorithm) + " direction " +
                   std::to_string(c.direction) + " bits " + std::to_string(bits));
      const TResult r = Run(kCli, OneRowArgs(c.algorithm, c.direction, bits, "row.bmp"));
      ASSERT_EQ(r.status, 0) << r.err;
      const TDIB out = ReadBmp(Path("row.bmp"));
      // The BMP's bit count follows BitRate.
      EXPECT_EQ(out.BitCount(), bits);
      EXPECT_EQ(Letters(out), c.expected);
    }
  }
}

TEST_F(DotweaveCli, SameCommandTwiceWritesIdenticalFiles) {
  WriteSphereMask("mask.bmp");
  // Random dots at 8 bits must still repeat byte for byte, JPEG included.
  for (const char* ext : {".png", ".bmp", ".jpg"}) {
    std::vector<std::string> args = {"render", Path("mask.bmp"), "-o",    "",
                                     "--set",  "Randm=1",        "--set", "BitRate=8"};
    args[3] = Path(std::string("a") + ext);
    ASSERT_EQ(Run(kCli, args).status, 0);
    args[3] = Path(std::string("b") + ext);
    ASSERT_EQ(Run(kCli, args).status, 0);
    EXPECT_EQ(cli_test::Slurp(Path(std::string("a") + ext)),
              cli_test::Slurp(Path(std::string("b") + ext)))
        << ext;
  }
}

TEST_F(DotweaveCli, SettingsComeFromDefaultsThenConfigThenSet) {
  WriteSphereMask("mask.bmp");
  // The file asks for Resolution 2, PWidth 700 and BitRate 8. The entry "abc=abc" in [Colors] must
  // not stop the render.
  std::ofstream(Path("Dotweave.cfg")) << "[options]\nRandm=1\nResolution=2\nPWidth=700\nBitRate=8\n"
                                         "[Colors]\n255=255\nabc=abc\n65280=65280\n";
  struct Case {
    std::vector<std::string> extra;
    int width, height, bits;
  } cases[] = {
      {{}, 1024, 768, 8},                       // preset of Resolution wins
      {{"--set", "CustomRez=1"}, 700, 480, 8},  // PWidth from the file
      {{"--set", "Resolution=1", "--set", "BitRate=24"}, 800, 600, 24},
      {{"--set", "Resolution=7"}, 640, 480, 8},  // unknown preset: 640 x 480
  };
  for (const Case& c : cases) {
    // --set comes after --config, so its values override the file's.
    std::vector<std::string> args = {"render",        Path("mask.bmp"), "-o",
                                     Path("out.bmp"), "--config",       Path("Dotweave.cfg")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const TResult r = Run(kCli, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const TDIB out = ReadBmp(Path("out.bmp"));
    EXPECT_EQ(out.Width(), c.width);
    EXPECT_EQ(out.Height(), c.height);
    EXPECT_EQ(out.BitCount(), c.bits);
  }
}

TEST_F(DotweaveCli, OddBaseIsRaisedToEven) {
  // With a flat mask algorithm 0 repeats the pattern row at exactly Base pixels.
  TDIB flat = Grey8(32, 32, 0);
  WriteBmp(flat, Path("flat.bmp"));
  const TResult r = Run(
      kCli, {"render", Path("flat.bmp"), "-o", Path("out.bmp"), "--set", "Randm=1", "--set",
             "Base=89", "--set", "Algorithm=0", "--set", "Oversampling=1", "--set", "DotNum=640"});
  ASSERT_EQ(r.status, 0) << r.err;
  const TDIB out = ReadBmp(Path("out.bmp"));
  int period = 0;
  for (int p : {89, 90}) {
    bool repeats = true;
    // Compares each pixel of row 7 with the one p to its left. 89 is tried before 90, so period
    // ends as 90 only if 90 repeats. A result of 89 alone would mean Base was left odd.
    for (int x = p; x < out.Width() && repeats; ++x)
      repeats = out.PixelColor(x, 7) == out.PixelColor(x - p, 7);
    if (repeats) period = p;
  }
  EXPECT_EQ(period, 90);
}

TEST_F(DotweaveCli, OutputFormatsFollowTheExtension) {
  WriteSphereMask("mask.bmp");
  for (int bits : {8, 24}) {
    // "S.PNG" checks that the extension is matched regardless of case; it falls through to
    // ReadPng.
    for (const char* name : {"s.bmp", "s.png", "s.jpg", "S.PNG"}) {
      const TResult r = Run(kCli, {"render", Path("mask.bmp"), "-o", Path(name), "--set", "Randm=1",
                                   "--set", "BitRate=" + std::to_string(bits)});
      ASSERT_EQ(r.status, 0) << name << ": " << r.err;
      const std::string ext = std::filesystem::path(name).extension().string();
      const TDIB back = (ext == ".bmp")   ? ReadBmp(Path(name))
                        : (ext == ".jpg") ? ReadJpeg(Path(name))
                                          : ReadPng(Path(name));
      // 640 by 480 is the size when no resolution setting is given.
      EXPECT_EQ(back.Width(), 640) << name;
      EXPECT_EQ(back.Height(), 480) << name;
      // Bit count is only checked for BMP; PNG and JPEG readers may return another depth.
      if (ext == ".bmp") {
        EXPECT_EQ(back.BitCount(), bits);
      }
    }
  }
}

// A PNG is compressed while later rows are still made; whatever changes rows after the render
// (guide marks, blur, blending) must reach the file all the same.
TEST_F(DotweaveCli, PngHoldsThePixelsOfTheBmpOfTheSameRender) {
  WriteSphereMask("mask.bmp");
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--set", "Oversampling=3"},
      {"--set", "BitRate=8"},
      {"--set", "GuideDots=1"},
      {"--set", "Blur=1"},
      {"--blend"},
  };
  for (const std::vector<std::string>& extra : cases) {
    std::string name;
    for (const std::string& e : extra) name += e + " ";
    for (const char* out : {"p.png", "p.bmp"}) {
      std::vector<std::string> args = {"render",  Path("mask.bmp"), "-o",
                                       Path(out), "--set",          "Randm=1"};
      args.insert(args.end(), extra.begin(), extra.end());
      const TResult r = Run(kCli, args);
      ASSERT_EQ(r.status, 0) << name << out << ": " << r.err;
    }
    const TDIB png = ReadPng(Path("p.png")), bmp = ReadBmp(Path("p.bmp"));
    ASSERT_EQ(png.Width(), bmp.Width()) << name;
    ASSERT_EQ(png.Height(), bmp.Height()) << name;
    bool same = true;
    // Stops at the first differing pixel.
    for (int y = 0; y < bmp.Height() && same; ++y)
      for (int x = 0; x < bmp.Width() && same; ++x)
        same = png.PixelColor(x, y) == bmp.PixelColor(x, y);
    EXPECT_TRUE(same) << name;
  }
}

TEST_F(DotweaveCli, BlendLaysSectionBlendingOverTheResult) {
  WriteSphereMask("mask.bmp");
  const std::vector<std::string> base = {"render", Path("mask.bmp"), "-o", "", "--set", "Randm=1"};
  auto run = [&](const std::string& out, std::vector<std::string> extra) {
    std::vector<std::string> args = base;
    args[3] = Path(out);
    args.insert(args.end(), extra.begin(), extra.end());
    const TResult r = Run(kCli, args);
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadBmp(Path(out));
  };
  const TDIB plain = run("plain.bmp", {});
  const TDIB blended = run("blend.bmp", {"--blend"});
  const TDIB silent = run("silent.bmp", {"--blend", "--set", "Blending.Volume=0"});
  EXPECT_FALSE(plain == blended);
  // The same seed and settings give equal pictures, so Volume 0 must give exactly the plain
  // render.
  EXPECT_TRUE(plain == silent) << "Volume 0 leaves the picture unchanged";
  // Default effect "Circle" at the centre: the centre pixel is untouched, a corner is navy-tinted.
  EXPECT_EQ(blended.PixelColor(320, 240), plain.PixelColor(320, 240));
  EXPECT_NE(blended.PixelColor(0, 0), plain.PixelColor(0, 0));
}

TEST_F(DotweaveCli, UsageErrorsExitWithTwo) {
  WriteSphereMask("mask.bmp");
  const std::string m = Path("mask.bmp"), o = Path("o.bmp");
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"draw", m, "-o", o},
      {"render", m},
      {"render", "-o", o},
      {"render", m, m, "-o", o},
      {"render", m, "-o", o, "--bogus"},
      {"render", m, "-o", o, "--set", "Randm"},
      {"render", m, "-o", o, "--set", ".x=1"},
      {"render", m, "-o", o, "--texture"},
      {"render", m, "-o", Path("o.gif"), "--set", "Randm=1"},
      {"render", m, "-o", o},  // texture mode without a texture
  };
  for (const auto& args : cases) {
    const TResult r = Run(kCli, args);
    EXPECT_EQ(r.status, kExitUsage) << ::testing::PrintToString(args) << r.err;
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
  }
  // No usage error may leave a file behind.
  EXPECT_TRUE(OtherFiles({"mask.bmp"}).empty());
}

TEST_F(DotweaveCli, HelpDocumentsEveryOption) {
  const TResult r = Run(kCli, {"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* option :
       {"--output", "--texture", "--config", "--set", "--blend", "--progress", "--help"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST_F(DotweaveCli, ProgressBarGoesToStandardError) {
  WriteSphereMask("mask.bmp");
  const TResult r = Run(
      kCli, {"render", Path("mask.bmp"), "-o", Path("o.png"), "--set", "Randm=1", "--progress"});
  ASSERT_EQ(r.status, 0);
  // Progress goes to standard error, so standard output stays empty and the bar must reach 100%.
  EXPECT_NE(r.err.find("100%"), std::string::npos);
  EXPECT_TRUE(r.out.empty());
}

// A flat mask renders, but the user is told that the picture hides nothing; a misnamed mask and a
// ".jpeg" output are read and written by what they are.
TEST_F(DotweaveCli, FlatMaskWarnsAndMisnamedFilesWork) {
  WriteBmp(Grey8(40, 30, 0), Path("flat.bmp"));
  const TResult flat =
      Run(kCli, {"render", Path("flat.bmp"), "-o", Path("flat.png"), "--set", "Randm=1"});
  EXPECT_EQ(flat.status, 0) << flat.err;
  // A flat mask still writes a picture, but with exactly one warning line.
  EXPECT_EQ(cli_test::LineCount(flat.err), 1);
  EXPECT_NE(flat.err.find("warning"), std::string::npos) << flat.err;
  EXPECT_NE(flat.err.find("no depth"), std::string::npos) << flat.err;
  EXPECT_TRUE(std::filesystem::exists(Path("flat.png")));

  // Random dots of one colour without the gradient are one flat colour: told in the same way.
  // Two colours, or the gradient, make dots.
  WriteBmp(Grey8(40, 30, 200), Path("deep.bmp"));
  const std::pair<const char*, bool> lists[] = {
      {"[Colors]\n255=255\n", true}, {"", true}, {"[Colors]\n255=255\n65280=65280\n", false}};
  for (const auto& [colours, flatColour] : lists)
    for (const char* gradient : {"0", "1"}) {
      std::ofstream(Path("one.cfg")) << colours;
      const TResult r =
          Run(kCli, {"render", Path("deep.bmp"), "-o", Path("dots.png"), "--config", Path("one.cfg"),
                     "--set", "Randm=1", "--set", std::string("UseGradient=") + gradient});
      const bool warned = flatColour && gradient == std::string("0");
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err.find("one flat colour") != std::string::npos, warned) << colours << r.err;
      EXPECT_EQ(cli_test::LineCount(r.err), warned ? 1 : 0) << r.err;
    }

  // The mask is read by its content, not by its name.
  WritePng(Grey8(40, 30, 200), Path("mask.jpeg"));  // a PNG under a JPEG name
  const TResult misnamed = Run(kCli, {"render", Path("mask.jpeg"), "-o", Path("out.JPEG"), "--set",
                                      "Randm=1", "--quality", "90"});
  EXPECT_EQ(misnamed.status, 0) << misnamed.err;
  EXPECT_EQ(misnamed.err, "");
  // FF D8 is the JPEG start-of-image marker, so out.JPEG really holds a JPEG.
  EXPECT_EQ(cli_test::Slurp(Path("out.JPEG")).substr(0, 2), "\xFF\xD8");
  // Each of these --quality values, 3 included, must be refused with the bad-value status rather
  // than the usage status.
  for (const char* bad : {"101", "-1", "x", "5x", "3"}) {
    const TResult r = Run(kCli, {"render", Path("mask.jpeg"), "-o", Path("q.jpg"), "--set",
                                 "Randm=1", "--quality", bad});
    EXPECT_EQ(r.status, kExitBadValue) << bad;
  }
}

}  // namespace
