// Both command-line tools give one exit status for each kind of failure, say it in one line
// (the usage only after a usage error), and list the statuses in --help, which the man pages and
// the help pages are made from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/common/exit_status.h"
#include "cli_test_support.h"

namespace {

using cli_test::TResult;

// The two tools' paths and the sample folder come from the macros DW_CLI, MW_CLI and
// DW_SOURCE_DIR; each case runs the executable itself.
const std::string kDotweave = DW_CLI;
const std::string kMaskwright = MW_CLI;
const std::string kSamples = std::string(DW_SOURCE_DIR) + "/assets/samples/";

class CliExitStatus : public cli_test::TScratch {
 protected:
  // The base SetUp runs first, so that Path can place the two damaged inputs that the later cases
  // open.
  void SetUp() override {
    TScratch::SetUp();
    // The bytes include a NUL, so the string gets an explicit length of 7 and the whole sequence
    // is written.
    std::ofstream(Path("junk.cfg"), std::ios::binary)
        << std::string("\x00\xff\x13[\x9c=\x01", 7) << "\xde\xad\xbe\xef random bytes\n";
    // Plain text under a model's extension; the "damaged model" case expects kExitUnreadable for
    // it.
    std::ofstream(Path("junk.3ds"), std::ios::binary) << "not a model at all";
  }
};

TEST_F(CliExitStatus, OneStatusForEachKindOfFailure) {
  const std::string mask = kSamples + "sphere_ring.bmp", model = kSamples + "torus.3ds";
  // A missing folder, not a read-only one: a root user writes into those.
  const std::string unwritable = Path("no/such/folder/out.png");
  // Tool refers to the file-scope strings, which outlive the array. The cases run in groups of
  // success, usage, bad value, unreadable and unwritable; "-5" is taken as text after "--" and is
  // a usage error before it.
  const struct {
    const char* What;
    const std::string& Tool;
    std::vector<std::string> Args;
    int Status;
  } kCases[] = {
      {"render",
       kDotweave,
       {"render", mask, "-o", Path("o.png"), "--set", "Randm=1"},
       kExitSuccess},
      {"text", kDotweave, {"text", "Hi", "-o", Path("t.png"), "--size", "64x32"}, kExitSuccess},
      {"text after --",
       kDotweave,
       {"text", "-o", Path("t.png"), "--size", "64x32", "--", "-5"},
       kExitSuccess},
      {"mask",
       kMaskwright,
       {"render", model, "-o", Path("m.bmp"), "--size", "120x100"},
       kExitSuccess},

      {"no command", kDotweave, {}, kExitUsage},
      {"unknown option",
       kDotweave,
       {"render", mask, "-o", Path("o.png"), "--frobnicate"},
       kExitUsage},
      {"text starting with '-'", kDotweave, {"text", "-5", "-o", Path("t.png")}, kExitUsage},
      {"--edge with flat",
       kDotweave,
       {"text", "Hi", "-o", Path("t.png"), "--size", "64x32", "--edge", "3"},
       kExitUsage},
      {"no model", kMaskwright, {"render", "-o", Path("m.bmp")}, kExitUsage},

      {"--size -1x5",
       kDotweave,
       {"text", "Hi", "-o", Path("t.png"), "--size", "-1x5"},
       kExitBadValue},
      {"--size 0x0",
       kDotweave,
       {"text", "Hi", "-o", Path("t.png"), "--size", "0x0"},
       kExitBadValue},
      {"--quality 3",
       kDotweave,
       {"render", mask, "-o", Path("o.jpg"), "--set", "Randm=1", "--quality", "3"},
       kExitBadValue},
      {"--set PHeight=abc",
       kDotweave,
       {"render", mask, "-o", Path("o.png"), "--set", "Randm=1", "--set", "PHeight=abc"},
       kExitBadValue},
      {"--set Algorithm=7",
       kDotweave,
       {"render", mask, "-o", Path("o.png"), "--set", "Randm=1", "--set", "Algorithm=7"},
       kExitBadValue},
      {"control character",
       kDotweave,
       {"text", "\x07", "-o", Path("t.png"), "--size", "64x32"},
       kExitBadValue},
      {"broken UTF-8",
       kDotweave,
       {"text", "ab\xC3", "-o", Path("t.png"), "--size", "64x32"},
       kExitBadValue},
      {"--frames 1",
       kMaskwright,
       {"export", model, "-o", Path("e.bmp"), "--frames", "1"},
       kExitBadValue},

      {"missing mask",
       kDotweave,
       {"render", Path("none.bmp"), "-o", Path("o.png"), "--set", "Randm=1"},
       kExitUnreadable},
      {"missing settings",
       kDotweave,
       {"render", mask, "-o", Path("o.png"), "--config", Path("none.cfg")},
       kExitUnreadable},
      {"damaged model",
       kMaskwright,
       {"render", Path("junk.3ds"), "-o", Path("m.bmp")},
       kExitUnreadable},

      {"render into no folder",
       kDotweave,
       {"render", mask, "-o", unwritable, "--set", "Randm=1"},
       kExitUnwritable},
      {"text into no folder",
       kDotweave,
       {"text", "Hi", "-o", unwritable, "--size", "64x32"},
       kExitUnwritable},
      {"mask into no folder",
       kMaskwright,
       {"render", model, "-o", Path("no/such/m.bmp"), "--size", "120x100"},
       kExitUnwritable},
      {"sequence into no folder",
       kMaskwright,
       {"export", model, "-o", Path("no/such/e.bmp"), "--size", "120x100", "--frames", "2"},
       kExitUnwritable},
  };
  // Each case must give its status. A usage error must print "usage:" on stderr, every other
  // failure exactly one line of stderr, and a success is checked by its status only.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.What);
    const TResult r = Run(c.Tool, c.Args);
    EXPECT_EQ(r.status, c.Status) << r.err;
    if (c.Status == kExitUsage) {
      EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
    } else if (c.Status != kExitSuccess) {
      EXPECT_EQ(cli_test::LineCount(r.err), 1) << r.err;
    }
  }
}

// A settings file of random bytes is no command-line mistake: one line, no usage.
TEST_F(CliExitStatus, ARandomSettingsFileIsReportedInOneLine) {
  // junk.cfg is the file of random bytes written in SetUp.
  const TResult r = Run(kDotweave, {"render", kSamples + "sphere_ring.bmp", "-o", Path("o.png"),
                                    "--config", Path("junk.cfg")});
  // Any failing status other than usage passes; what matters is a single line with no usage text.
  EXPECT_NE(r.status, kExitUsage) << r.err;
  EXPECT_NE(r.status, kExitSuccess) << r.err;
  EXPECT_EQ(cli_test::LineCount(r.err), 1) << r.err;
  EXPECT_EQ(r.err.find("usage:"), std::string::npos) << r.err;
}

TEST_F(CliExitStatus, HelpListsEveryStatus) {
  for (const std::string& tool : {kDotweave, kMaskwright}) {
    // --help must succeed for both tools, and its stdout must contain the whole kExitStatusHelp
    // text.
    const TResult r = Run(tool, {"--help"});
    EXPECT_EQ(r.status, kExitSuccess);
    EXPECT_NE(r.out.find(kExitStatusHelp), std::string::npos) << tool;
  }
}

}  // namespace
