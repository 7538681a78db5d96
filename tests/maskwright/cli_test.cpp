// maskwright-cli run as a user would: exit status, the one error line, and the files written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "cli/common/exit_status.h"
#include "maskwright/core/model_3ds_writer.h"
#include "maskwright/core/rasterizer.h"
#include "maskwright/core/reader_3ds.h"
#include "model_files.h"
#include "platform/bmp.h"
#include "platform/bmp_sequence.h"
#include "platform/picture_file.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Outcome of one command: status is -1 when the process did not end through a normal exit, so it
// matches no expected status; out and err hold everything written to stdout and stderr.
struct TRun {
  int status = -1;
  std::string out, err;
};

// Each test gets its own temporary folder in dir_, and every run's output lands there, so no test
// sees files left by another.
class CliTest : public ::testing::Test {
 protected:
  // Runs the command line through the shell and waits for it, then returns its exit status and the
  // two captured streams. Only the program path is quoted here, so callers single-quote any
  // argument that the shell could split or expand.
  TRun Run(const std::string& args) {
    // New files each run: re-truncating the same ones makes ext4 flush them on close.
    const std::string n = std::to_string(runs_++);
    const std::string out = dir_.File("stdout" + n), err = dir_.File("stderr" + n);
    const std::string cmd =
        std::string("'") + MASKWRIGHT_CLI + "' " + args + " >'" + out + "' 2>'" + err + "'";
    TRun r;
    const int raw = std::system(cmd.c_str());
    // WEXITSTATUS means something only after a normal exit, which is why WIFEXITED is checked
    // first.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
  }
  // Reads a whole file as bytes; a file that cannot be opened gives an empty string rather than an
  // error.
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Writes the same torus model to torus.3ds on every call and returns its path, so tests can use
  // it as their input.
  std::string Torus() { return dir_.Write("torus.3ds", Encode3DS(MakeTorus(3, 1.2f, 24, 12))); }
  // Fraction of pixels that differ, comparing one byte per pixel as 8-bit masks store them. A size
  // mismatch counts as fully different. At 160 x 120 (19200 pixels), a limit of 0.005 allows at
  // most 95 differing pixels.
  static double DifferingShare(const TDIB& a, const TDIB& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return 1.0;
    long differing = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) differing += a.ScanLine(y)[x] != b.ScanLine(y)[x];
    return static_cast<double>(differing) / (a.Width() * a.Height());
  }

  // Same size and the same grey at every pixel, whatever the depth the file came in.
  static bool SamePixels8(const TDIB& a, const TDIB& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    // Both pictures are widened to 24 bits, so an 8-bit grey BMP and a PNG of any stored depth
    // compare by colour, not by index.
    const TDIB ta = a.ToTrueColor(), tb = b.ToTrueColor();
    for (int y = 0; y < ta.Height(); ++y)
      if (std::memcmp(ta.ScanLine(y), tb.ScanLine(y), ta.Width() * 3) != 0) return false;
    return true;
  }

  TTempDir dir_;
  // Numbers the capture files of successive runs.
  int runs_ = 0;
};

// The CLI's mask must equal, byte for byte, the mask drawn in-process with the steps below. A
// change on either side to how --rotate or the default placement is applied breaks this test.
TEST_F(CliTest, RenderWritesTheMaskTheCoreDraws) {
  const std::string model = Torus(), mask = dir_.File("mask.bmp");
  const TRun r = Run("render '" + model + "' -o '" + mask + "' --size 200x150 --rotate 1,0,0");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const TDIB written = ReadBmp(mask);
  EXPECT_EQ(written.BitCount(), 8);
  EXPECT_EQ(written.ColorTable(), GreyRamp());

  TMaskCore core;
  TQuietMaskHost host;
  ASSERT_NO_THROW(LoadModel(core, host, model));
  CaptureLoadedModel(core);
  // These calls are what the test takes one "--rotate 1,0,0" and the starting placement to mean;
  // they must match the CLI's handling exactly.
  core.View.ModelFrame->SetRotation(1, 0, 0, 0.05f);
  core.View.Scene.Move(1.0);
  core.PicWidth = 200;
  core.PicHeight = 150;
  RenderObject(core, host);
  EXPECT_TRUE(written == core.Mask);
}

// The output name's extension chooses the format; a name of no picture type writes nothing.
TEST_F(CliTest, RenderWritesTheFormatItsNameSays) {
  const std::string model = Torus();
  ASSERT_EQ(Run("render " + model + " -o " + dir_.File("m.bmp") + " --size 120x100").status, 0);
  const TDIB bmp = ReadBmp(dir_.File("m.bmp"));
  // The extension is matched without regard to case: "m.PNG" must also be written as PNG.
  for (const char* name : {"m.png", "m.PNG"}) {
    ASSERT_EQ(Run("render " + model + " -o " + dir_.File(name) + " --size 120x100").status, 0);
    EXPECT_EQ(PictureFormatOfFile(dir_.File(name)), TPictureFormat::Png) << name;
    const TDIB png = ReadPicture(dir_.File(name));
    // The PNG and the BMP of the same render must hold the same greys, whatever depth the PNG
    // stores.
    EXPECT_TRUE(png.Width() == bmp.Width() && SamePixels8(png, bmp)) << name;
  }
  // A known non-picture extension and a bare name are both refused with the unwritable status, and
  // no file may be left behind.
  for (const char* name : {"m.gif", "m"}) {
    const TRun r = Run("render " + model + " -o " + dir_.File(name) + " --size 120x100");
    EXPECT_EQ(r.status, kExitUnwritable) << name;
    EXPECT_NE(r.err.find("pictures are saved as"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_.File(name))) << name;
  }
}

// Rotating and moving, then undoing both in reverse order, must give the unturned mask to within
// 0.5% of pixels. This also covers the "--opt=value" spelling.
TEST_F(CliTest, TurnAndTurnBackGiveTheUnturnedMask) {
  const std::string model = Torus();
  ASSERT_EQ(Run("render " + model + " -o " + dir_.File("a.bmp") + " --size 160x120").status, 0);
  ASSERT_EQ(Run("render " + model + " -o " + dir_.File("b.bmp") +
                " --size=160x120 --rotate 0,1,1 --move 0,0,3 --rotate 0,-1,-1 --move=0,0,-3")
                .status,
            0);
  EXPECT_LT(DifferingShare(ReadBmp(dir_.File("a.bmp")), ReadBmp(dir_.File("b.bmp"))), 0.005);
}

TEST_F(CliTest, ExportedTurnReturnsToTheStartingView) {
  const std::string model = Torus();
  // Sixty frames are numbered 0000 to 0059 with four digits; --progress must report "100%" on
  // stderr.
  const TRun turn = Run("export " + model + " -o " + dir_.File("turn.bmp") +
                        " --size 160x120 --frames 60 --progress");
  ASSERT_EQ(turn.status, 0) << turn.err;
  EXPECT_NE(turn.err.find("100%"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_.File("turn0059.bmp")));
  EXPECT_FALSE(fs::exists(dir_.File("turn0060.bmp")));
  // With turns of 0,0,0 every frame is the starting view, so frame 1 must equal frame 0 exactly;
  // that frame 0 is the reference below.
  ASSERT_EQ(Run("export " + model + " -o " + dir_.File("still.bmp") +
                " --size 160x120 --frames 2 --turns 0,0,0 --scale-by xz")
                .status,
            0);
  const TDIB start = ReadBmp(dir_.File("still0000.bmp"));
  // The last frame of the full export must be within 0.5% of the reference view.
  EXPECT_LT(DifferingShare(ReadBmp(dir_.File("turn0059.bmp")), start), 0.005);
  EXPECT_TRUE(ReadBmp(dir_.File("still0001.bmp")) == start);
  // Half way round a torus about its vertical axis looks alike; a quarter about x does not.
  ASSERT_EQ(Run("export " + model + " -o " + dir_.File("x.bmp") +
                " --size 160x120 --frames 4 --turns 1,0,0 --scale-by xyz")
                .status,
            0);
  // The first frame of the xyz export must differ from the reference in more than 5% of pixels.
  EXPECT_GT(DifferingShare(ReadBmp(dir_.File("x0000.bmp")), start), 0.05);
}

// The sequence is named as Dotweave reads it: "-o turn.bmp" and "-o turn" both write
// turn0000.bmp, turn0001.bmp, ...; another extension is refused before anything is written.
TEST_F(CliTest, ExportNamesTheSequenceAsDotweaveReadsIt) {
  const std::string model = Torus();
  const struct {
    const char* output;
    const char* first;  // nullptr: refused with status 2
    const char* second;
  } cases[] = {
      {"turn.bmp", "turn0000.bmp", "turn0001.bmp"},
      {"bare", "bare0000.bmp", "bare0001.bmp"},
      {"UPPER.BMP", "UPPER0000.BMP", "UPPER0001.BMP"},
      {"v1.2/../dots", "dots0000.bmp", "dots0001.bmp"},
      {"turn.png", nullptr, nullptr},
      {"turn.bmp.txt", nullptr, nullptr},
      {"folder/", nullptr, nullptr},
  };
  // The folder "v1.2" must exist for "v1.2/../dots" to resolve; its dot must not be taken as the
  // extension, so the frames are dots0000.bmp and on.
  fs::create_directories(dir_.File("v1.2"));
  fs::create_directories(dir_.File("folder"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const TRun r =
        Run("export " + model + " -o '" + dir_.File(c.output) + "' --size 100x100 --frames 3");
    // A refused name must fail with status 2 and show the expected naming pattern in its message.
    if (!c.first) {
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find("OUT0000.bmp"), std::string::npos) << r.err;
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir_.File(c.first)));
    EXPECT_TRUE(fs::exists(dir_.File(c.second)));
    std::string prefix;
    // The frames must also be found by the sequence reader, as a run of exactly 3 under one prefix
    // and extension.
    ASSERT_TRUE(SequencePrefix(dir_.File(c.first), prefix));
    EXPECT_EQ(CountSequence(prefix, SequenceExtension(dir_.File(c.first))), 3);
  }
  // No file such as turn.bmp0000 may appear, that is, an extension left in front of the frame
  // number.
  for (const auto& entry : fs::directory_iterator(dir_.File("")))
    EXPECT_EQ(entry.path().filename().string().find(".bmp0"), std::string::npos)
        << entry.path().filename();
}

// The picture for a stereo pair: in colour (a PNG keeps few colours as a palette, losslessly), of
// the render's size, covering exactly what the mask of the same options covers; written in the
// format its name says.
TEST_F(CliTest, ViewWritesThePictureThatLiesOnRendersMask) {
  const std::string model = Torus();
  const std::string placements[] = {
      "--size 200x150",
      "--size 160x240 --rotate 1,0,0 --rotate 1,0,0 --move 0.5,-1,2",
      "--size=300x100 --rotate 0,1,1 --move=2,0,-5",
  };
  for (const std::string& placement : placements) {
    SCOPED_TRACE(placement);
    const std::string mask = dir_.File("mask.bmp"), picture = dir_.File("view.png");
    ASSERT_EQ(Run("render " + model + " -o " + mask + " " + placement).status, 0);
    const TRun r = Run("view " + model + " -o " + picture + " " + placement);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(PictureFormatOfFile(picture), TPictureFormat::Png);
    const TDIB m = ReadBmp(mask), v = ReadPicture(picture);
    ASSERT_EQ(v.Width(), m.Width());
    ASSERT_EQ(v.Height(), m.Height());
    int covered = 0, misaligned = 0;
    std::set<TColor> colours;
    for (int y = 0; y < m.Height(); ++y)
      for (int x = 0; x < m.Width(); ++x) {
        // A non-zero mask byte means the model covers that pixel; the picture's background is
        // colour 0.
        const bool depth = m.ScanLine(y)[x] != 0;
        const TColor c = v.PixelColor(x, y);
        covered += depth;
        // Counts pixels where the mask and the picture disagree about coverage; a single such
        // pixel fails the case.
        misaligned += depth != (c != 0);
        colours.insert(c);
      }
    EXPECT_GT(covered, 100);
    EXPECT_EQ(misaligned, 0);
    // More than five distinct colours, including the background, shows shading.
    EXPECT_GT(colours.size(), 5u) << "shaded, not one flat colour";
  }
  ASSERT_EQ(Run("view " + model + " -o " + dir_.File("view.bmp") + " --size 120x100").status, 0);
  EXPECT_EQ(PictureFormatOfFile(dir_.File("view.bmp")), TPictureFormat::Bmp);
  const TRun gif = Run("view " + model + " -o " + dir_.File("view.gif") + " --size 120x100");
  EXPECT_EQ(gif.status, kExitUnwritable);
  EXPECT_FALSE(fs::exists(dir_.File("view.gif")));
}

TEST_F(CliTest, UnreadableInputAndOutputGiveOneLineAndStatus1) {
  const std::string good = Encode3DS({MakeSteppedPyramid(2)});
  std::string corrupt = Encode3DS({});  // an editor, then a vertex list that runs off the end
  corrupt += chunk3ds::Chunk(
      0x4000, std::string("o\0", 2) + chunk3ds::Chunk(0x4100, chunk3ds::Chunk(0x4110, "\x30")));
  const auto size = static_cast<std::uint32_t>(corrupt.size());
  // Writes the file's total size into the first chunk's 4-byte length field, after its 2-byte id,
  // so the outer chunk spans the file and the reader goes on into the inner vertex list that runs
  // short.
  std::memcpy(corrupt.data() + 2, &size, 4);
  // A whole model, then an object whose length runs past the end of the file.
  std::string pastEnd = good + chunk3ds::Header(0x4000, 5000) + "o" + '\0';
  const auto pastEndSize = static_cast<std::uint32_t>(pastEnd.size());
  std::memcpy(pastEnd.data() + 2, &pastEndSize, 4);
  const struct {
    const char* what;
    std::string model;
    std::string output;
    std::string reason;
  } cases[] = {
      {"missing", dir_.File("none.3ds"), dir_.File("o.bmp"), "none.3ds: file not found"},
      {"truncated", dir_.Write("cut.3ds", good.substr(0, good.size() / 2)), dir_.File("o.bmp"),
       "cut.3ds: Error parsing 3DS file"},
      {"corrupt", dir_.Write("bad.3ds", corrupt), dir_.File("o.bmp"),
       "bad.3ds: Error parsing 3DS file"},
      {"empty", dir_.Write("empty.3ds", ""), dir_.File("o.bmp"), "empty.3ds: empty file"},
      {"chunk past the end", dir_.Write("past.3ds", pastEnd), dir_.File("o.bmp"),
       "past.3ds: chunk at byte " + std::to_string(good.size()) + " runs past the end of the file"},
      {"wrong type", dir_.Write("model.txt", good), dir_.File("o.bmp"),
       "model.txt: Unsupported input file type"},
      {"folder missing", dir_.Write("ok.3ds", good), dir_.File("no/such/o.bmp"), "o.bmp: "},
      {"output is a folder", dir_.Write("ok.3ds", good), dir_.File(""), ": "},
  };
  for (const auto& c : cases) {
    const TRun r = Run("render '" + c.model + "' -o '" + c.output + "' --size 100x100");
    // Input failures are the cases that write to o.bmp; the two output cases aim at a missing
    // folder and at the folder itself.
    const bool input = c.output == dir_.File("o.bmp");
    EXPECT_EQ(r.status, input ? kExitUnreadable : kExitUnwritable) << c.what;
    // Exactly one newline: the whole error is a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.what << ": " << r.err;
    // No partial output may be left, whichever side failed.
    EXPECT_FALSE(fs::exists(dir_.File("o.bmp"))) << c.what;
  }
}

// Every format the second reader takes: a damaged file ends the run with one line naming it.
TEST_F(CliTest, DamagedModelsOfEveryFormatGiveOneLineAndTheirStatus) {
  for (const auto& c : modelfile::DamagedFiles()) {
    const TRun r = Run("render '" + dir_.Write(c.name, c.bytes) + "' -o '" + dir_.File("o.bmp") +
                       "' --size 100x100");
    EXPECT_EQ(r.status, kExitUnreadable) << c.name;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
    // rfind with position 0 tests for a prefix: the line must start with the program name and the
    // full model path.
    EXPECT_EQ(r.err.rfind("maskwright-cli: " + dir_.File(c.name) + ": ", 0), 0u) << r.err;
    EXPECT_FALSE(fs::exists(dir_.File("o.bmp"))) << c.name;
  }
  // A valid OBJ through the same reader must still render, so the failures above come from the
  // damage and not from the format.
  const TRun r = Run("render '" + dir_.Write("l.obj", modelfile::Obj(modelfile::LRelief())) +
                     "' -o '" + dir_.File("o.bmp") + "' --size 100x100");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir_.File("o.bmp")));
}

// An empty result is written as asked, with one warning line that says why; the status stays 0.
TEST_F(CliTest, EmptyResultsGiveOneWarningLine) {
  const std::string model = Torus();
  const std::string noFaces = dir_.Write(
      "nofaces.3ds", chunk3ds::File(chunk3ds::Object("o", chunk3ds::Mesh(chunk3ds::Triangle()))));
  const std::string o = " -o " + dir_.File("o.bmp") + " --size 100x100";
  const struct {
    std::string args;
    const char* warning;  // nullptr: none
  } cases[] = {
      {"render " + model + o, nullptr},
      {"render " + model + o + " --move 0,0,-14", nullptr},
      {"render " + model + o + " --move 0,0,-15",
       "o.bmp: the mask is empty: the model is at or behind the observer"},
      {"render " + model + o + " --move 0,0,-16",
       "o.bmp: the mask is empty: the model is at or behind the observer"},
      {"render " + model + o + " --move 40,0,0",
       "o.bmp: the mask is empty: the model lies outside the picture"},
      {"render " + noFaces + o, "o.bmp: the mask is empty: the model has no faces"},
      {"export " + noFaces + o + " --frames 3",
       "o.bmp: 3 of 3 frames are empty: the model has no faces"},
      {"view " + model + o + " --move 40,0,0",
       "o.bmp: the picture is empty: the model lies outside the picture"},
      {"view " + model + o, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // Removed first so the existence check below shows that this run wrote the file.
    fs::remove(dir_.File("o.bmp"));
    const TRun r = Run(c.args);
    EXPECT_EQ(r.status, 0);
    if (!c.warning) {
      EXPECT_EQ(r.err, "");
      continue;
    }
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("maskwright-cli: warning: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    // Export writes numbered frames, so for three frames the last is o0002.bmp; commands starting
    // with 'e' are the export ones.
    EXPECT_TRUE(fs::exists(dir_.File(c.args[0] != 'e' ? "o.bmp" : "o0002.bmp")));
  }
}

TEST_F(CliTest, CommandLineMistakesAndBadValues) {
  // Mistakes in the command's form print the usage text and give kExitUsage; well-formed commands
  // with bad values give kExitBadValue with no usage text.
  const std::string m = Torus(), o = dir_.File("o.bmp");
  // Values out of range or of the wrong form: one line. A command of the wrong form: the usage too.
  const std::pair<std::string, int> cases[] = {
      {"", kExitUsage},
      {"draw " + m + " -o " + o, kExitUsage},
      {"render " + m, kExitUsage},
      {"render -o " + o, kExitUsage},
      {"render " + m + " " + m + " -o " + o, kExitUsage},
      {"render " + m + " -o " + o + " --size 99x100", kExitBadValue},
      {"render " + m + " -o " + o + " --size 640", kExitBadValue},
      {"render " + m + " -o " + o + " --rotate 1,2", kExitBadValue},
      {"render " + m + " -o " + o + " --move 1,x,2", kExitBadValue},
      {"render " + m + " -o " + o + " --frames 10", kExitUsage},
      {"render " + m + " -o " + o + " --bogus", kExitUsage},
      {"render " + m + " -o", kExitUsage},
      {"export " + m + " -o " + o + " --frames 1", kExitBadValue},
      {"export " + m + " -o " + o + " --turns 0,101,0", kExitBadValue},
      {"export " + m + " -o " + o + " --scale-by xw", kExitBadValue},
      {"export " + m + " -o " + o + " --rotate 1,0,0", kExitUsage},
      {"export " + m + " -o " + dir_.File("o.png"), kExitUsage},
      {"render " + m + " -o " + o + " --fps 10", kExitUsage},
      {"export " + m + " -o " + dir_.File("o.avi") + " --codec FFV", kExitBadValue},
      {"export " + m + " -o " + dir_.File("o.avi") + " --quality 101", kExitBadValue},
      {"export " + m + " -o " + dir_.File("o.mp4") + " --codec FFV1", kExitUsage},
      {"render " + m + " -o " + o + " --quality 50", kExitUsage},
      {"view " + m + " -o " + o + " --frames 10", kExitUsage},
      {"view " + m + " -o " + o + " --size 100", kExitBadValue},
      {"view -o " + o, kExitUsage},
  };
  for (const auto& [args, status] : cases) {
    const TRun r = Run(args);
    EXPECT_EQ(r.status, status) << args;
    // The usage text must appear exactly when the status is kExitUsage, never alongside a
    // bad-value status.
    EXPECT_EQ(r.err.find("usage: maskwright-cli") != std::string::npos, status == kExitUsage)
        << args;
    // No case may write the output, since each one must fail before writing.
    EXPECT_FALSE(fs::exists(o)) << args;
  }
}

TEST_F(CliTest, HelpNamesEveryOption) {
  // Help goes to stdout with status 0 and must mention every command and option listed.
  const TRun r = Run("--help");
  EXPECT_EQ(r.status, 0);
  for (const char* option :
       {"render", "export", "view", "-o", "--size", "--rotate", "--move", "--frames", "--turns",
        "--scale-by", "--fps", "--codec", "--quality", "--progress", "--help"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

}  // namespace
