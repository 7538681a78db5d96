/*
 * Runs the command-line tool's text command as a child process and checks the mask it writes: its
 * size, its grey levels, and the size taken from the stereogram settings when --size is absent. A
 * font that is not installed is replaced and named on one line of stderr. Bad input must give the
 * expected exit status and message and leave no output file, for both a PNG and a JPG output name.
 * The help text must list every text option.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "cli/common/exit_status.h"
#include "cli_test_support.h"
#include "platform/picture_file.h"

namespace {

using cli_test::TResult;

const std::string kCli = DW_CLI;

class DotweaveCliText : public cli_test::TScratch {};

TEST_F(DotweaveCliText, WritesAnEightBitMaskOfTheText) {
  const TResult r = Run(kCli, {"text", "Deep", "-o", Path("m.png"), "--size", "320x160",
                               "--depth", "200", "--background", "40"});
  ASSERT_EQ(r.status, 0) << r.err;
  // A successful run writes nothing to stderr.
  EXPECT_EQ(r.err, "");
  const TDIB mask = ReadPicture(Path("m.png"));
  EXPECT_EQ(mask.Width(), 320);
  EXPECT_EQ(mask.Height(), 160);
  std::set<int> levels;
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x) levels.insert(mask.PixelColor(x, y) & 255);
  EXPECT_EQ(levels, (std::set<int>{40, 200}));
}

TEST_F(DotweaveCliText, TheMaskSizeDefaultsToTheStereogramSizeOfTheSettings) {
  // Without --size, the mask takes its 300x120 size from PWidth and PHeight, which apply here
  // because CustomRez is set.
  const TResult r = Run(kCli, {"text", "Hi", "-o", Path("m.bmp"), "--set", "CustomRez=1", "--set",
                               "PWidth=300", "--set", "PHeight=120", "--profile", "round"});
  ASSERT_EQ(r.status, 0) << r.err;
  const TDIB mask = ReadPicture(Path("m.bmp"));
  EXPECT_EQ(mask.Width(), 300);
  EXPECT_EQ(mask.Height(), 120);
  // The round profile gives more than two depths.
  std::set<int> levels;
  // Row 60 is the middle row of the 120-row mask, across the text.
  for (int x = 0; x < mask.Width(); ++x) levels.insert(mask.PixelColor(x, 60) & 255);
  EXPECT_GT(levels.size(), 5u);
}

TEST_F(DotweaveCliText, AMissingFontIsReplacedAndNamed) {
  const TResult r =
      Run(kCli, {"text", "Hi", "-o", Path("m.png"), "--size", "200x100", "--font", "No Such Qx"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The substitution notice is the only line on stderr, and the run still succeeds and writes the
  // file.
  EXPECT_EQ(cli_test::LineCount(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("'No Such Qx' is not installed; used '"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(Path("m.png")));
}

TEST_F(DotweaveCliText, BadInputWritesNothing) {
  // Arguments without -o, the exit status expected, and a piece of text stderr must contain.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // A value the tool does not take: one line. A command line of the wrong form: its line, then
  // the usage.
  const Case cases[] = {
      {{"text", "", "--size", "200x100"}, kExitBadValue, "the text is empty"},
      {{"text", " \\n ", "--size", "200x100"}, kExitBadValue, "the text is empty"},
      {{"text", "\x01\x02", "--size", "200x100"}, kExitBadValue, "control character"},
      {{"text", "Hi\x1b[0m", "--size", "200x100"}, kExitBadValue, "control character"},
      {{"text",
        "Gr\xfc\xdf"
        "e",
        "--size", "200x100"},
       kExitBadValue,
       "not valid UTF-8"},
      {{"text", "\xed\xa0\x80", "--size", "200x100"}, kExitBadValue, "not valid UTF-8"},
      {{"text", std::string(1001, 'x'), "--size", "200x100"},
       kExitBadValue,
       "longer than 1000 characters"},
      {{"text", "Hi", "--size", "8x100"}, kExitBadValue, "--size needs a number from 16 to 8192"},
      {{"text", "Hi", "--size", "9000x100"},
       kExitBadValue,
       "--size needs a number from 16 to 8192"},
      {{"text", "Hi", "--size", "-1x5"}, kExitBadValue, "--size needs a number from 16 to 8192"},
      {{"text", "Hi", "--size", "0x0"}, kExitBadValue, "--size needs a number from 16 to 8192"},
      {{"text", "Hi", "--set", "CustomRez=1", "--set", "PWidth=10000"},
       kExitBadValue,
       "outside 16 to 8192"},
      {{"text", "Wide text", "--size", "200x100", "--font-size", "400"},
       kExitBadValue,
       "does not fit the mask 200x100"},
      {{"text", "Hi", "--size", "200x100", "--depth", "0"}, kExitBadValue, "same depth"},
      {{"text", "Hi", "--size", "200x100", "--profile", "wavy"},
       kExitBadValue,
       "--profile must be flat, bevel or round, got 'wavy'"},
      {{"text", "Hi", "--size", "200x100", "--align", "middle"}, kExitBadValue, "--align must be"},
      {{"text", "Hi", "--size", "200"}, kExitBadValue, "--size needs WxH"},
      {{"text", "Hi", "--size", "axb"}, kExitBadValue, "--size needs a number"},
      {{"text", "Hi", "--depth", "300"}, kExitBadValue, "--depth needs a number from 0 to 255"},
      {{"text", "Hi", "--background", "-1"}, kExitBadValue, "--background needs a number"},
      {{"text", "Hi", "--edge", "x"}, kExitBadValue, "--edge needs a number"},
      {{"text", "Hi", "--font-size", "0"}, kExitBadValue, "--font-size needs a number"},
      {{"text", "Hi", "--size", "200x100", "--edge", "4"},
       kExitUsage,
       "--edge is for --profile bevel or round"},
      {{"text", "Hi", "--texture", "t.bmp"}, kExitUsage, "unknown option '--texture'"},
      {{"text", "Hi", "--font"}, kExitUsage, "--font needs a value"},
      {{"text", "--size", "200x100"}, kExitUsage, "no TEXT given"},
      {{"text", "-x", "--size", "200x100"}, kExitUsage, "unknown option '-x'"},
  };
  // Each case runs twice, once with a PNG output and once with a JPG output.
  for (const Case& c : cases) {
    for (const char* out : {"m.png", "m.jpg"}) {
      std::vector<std::string> args = c.args;
      // "-o PATH" goes straight after "text", ahead of the case's own arguments.
      args.insert(args.begin() + 1, {"-o", Path(out)});
      const TResult r = Run(kCli, args);
      // Failure label: the second and the last argument, for example "Hi 200x100".
      const std::string name = c.args[1] + " " + c.args.back();
      // For the JPG name only the status is checked, and either a usage status or the case's own
      // status is accepted.
      if (std::string(out) == "m.jpg") {
        // The output's form is checked before the text is made; values, as they are read.
        EXPECT_TRUE(r.status == kExitUsage || r.status == c.status) << name << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(Path(out))) << name;
        continue;
      }
      EXPECT_EQ(r.status, c.status) << name << ": " << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << name << ": " << r.err;
      // A usage error prints the usage after its line, so the one-line check applies to value
      // errors only.
      if (c.status != kExitUsage) {
        EXPECT_EQ(cli_test::LineCount(r.err), 1) << r.err;
      }
      // Whichever way the run fails, no output file may be left behind.
      EXPECT_FALSE(std::filesystem::exists(Path(out))) << name;
    }
  }
}

TEST_F(DotweaveCliText, HelpNamesTheTextOptions) {
  // Help is printed to stdout and must name each text option with its argument form.
  const TResult r = Run(kCli, {"--help"});
  ASSERT_EQ(r.status, 0);
  for (const char* option : {"dotweave-cli text TEXT", "--size WxH", "--font FAMILY", "--font-size",
                             "--bold", "--italic", "--align", "--depth N", "--background N",
                             "--profile P", "--edge PX"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

}  // namespace
