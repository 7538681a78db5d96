/*
 * Tests the animate command end to end by running the CLI in a scratch folder. SetUp writes a
 * three-frame sequence of depth masks with a moving bar, plus a texture. Each test builds animate
 * arguments that fix the output at 120 x 40, runs the tool and reads the written AVI back frame by
 * frame. Each frame is then compared with what the render command makes of the matching mask.
 * Further tests cover random-dot continuity, unreadable inputs, a run that fails midway and bad
 * command lines, checking exit status, a one-line error and that no output is left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/common/exit_status.h"
#include "cli_test_support.h"
#include "platform/bmp.h"
#include "platform/bmp_sequence.h"
#include "shared/video/avi_video.h"

namespace {

using cli_test::TResult;

// Path of the tool under test, taken from the DW_CLI macro.
const std::string kCli = DW_CLI;

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream truncates the file, writes the bytes unchanged in binary mode and closes
  // at the end of the statement.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A grey depth mask with a bar that moves with `frame`.
TDIB Mask(int frame) {
  TDIB d;
  d.SetColorTable(GreyRamp());
  d.SetSize(64, 32, 8);
  // Rows 8 to 23 get 200 from x = 4 + 4 * frame up to but not including 28 + 4 * frame; for frame
  // 2 that is x 12 to 35, inside the 64-pixel width.
  for (int y = 8; y < 24; ++y)
    for (int x = 4 + 4 * frame; x < 28 + 4 * frame; ++x) d.ScanLine(y)[x] = 200;
  return d;
}

std::vector<TDIB> ReadAvi(const std::string& path) {
  TVideoWriter reader;
  std::vector<TDIB> frames;
  // An input that cannot be opened gives an empty vector, which the size assertions in the tests
  // then catch.
  if (!reader.OpenInput(path)) return frames;
  for (std::int64_t i = 0; i < reader.InputLength(); ++i) {
    TDIB frame;
    // Frames are addressed from InputStart; reading stops at the first frame that fails, so the
    // vector holds only the leading readable frames.
    if (!reader.ReadFrame(reader.InputStart() + i, frame)) break;
    frames.push_back(frame);
  }
  return frames;
}

using cli_test::SamePixels;

class DotweaveCliAnimate : public cli_test::TScratch {
 protected:
  void SetUp() override {
    TScratch::SetUp();
    // Writes the kFrames masks under SequenceFileName's numbering for the prefix m; the tests name
    // the first one m0000.bmp.
    for (int i = 0; i < kFrames; ++i) WriteBmp(Mask(i), SequenceFileName(Path("m"), i));
    WriteBmp(cli_test::Texture(), Path("tex.bmp"));
  }
  std::vector<std::string> Args(const std::string& input, const std::string& out,
                                std::vector<std::string> extra) const {
    // CustomRez with PWidth and PHeight fixes the output at 120 x 40, so animate and render
    // outputs can be compared pixel by pixel; extra arguments are appended after these.
    std::vector<std::string> args = {"animate",     input,   "-o",         Path(out), "--set",
                                     "CustomRez=1", "--set", "PWidth=120", "--set",   "PHeight=40"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  // What `render` makes of one mask with the same settings.
  TDIB Render(const std::string& mask, std::vector<std::string> extra) const {
    std::vector<std::string> args = Args(mask, "single.bmp", extra);
    // Same arguments as the animate call, with only the command word changed, so the single render
    // uses identical settings.
    args[0] = "render";
    const TResult r = Run(kCli, args);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_EQ(r.status, 0) << r.err;
    // single.bmp is rewritten by each call, so the result is read back straight away.
    return ReadBmp(Path("single.bmp"));
  }

  // Number of masks SetUp writes and of frames in the AVI input.
  static constexpr int kFrames = 3;
};

// Stored output: each frame of a lossless AVI is the single render of its mask frame, from a
// sequence and from an AVI alike, uncompressed and through a lossless codec.
TEST_F(DotweaveCliAnimate, EveryFrameIsTheRenderOfItsMask) {
  TVideoWriter writer;
  const TDIB first = Mask(0);
  // OpenOutput takes the first frame as the format of the AVI; frames are then written with their
  // index.
  ASSERT_TRUE(writer.OpenOutput(&first, Path("masks.avi")));
  for (int i = 0; i < kFrames; ++i) ASSERT_TRUE(writer.WriteFrame(Mask(i).Bits(), i));
  ASSERT_TRUE(writer.CloseOutput());
  const std::vector<std::string> texture = {"--texture", Path("tex.bmp")};
  std::vector<TDIB> singles;
  for (int i = 0; i < kFrames; ++i)
    singles.push_back(Render(SequenceFileName(Path("m"), i), texture));
  // A sequence is found whatever the case of its extension.
  for (int i = 0; i < kFrames; ++i)
    std::filesystem::copy_file(SequenceFileName(Path("m"), i), SequenceFileName(Path("UP"), i, ".BMP"));
  // The last case goes through FFV1 at 12 fps; since that codec is lossless, its frames must still
  // equal the single renders.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {Path("m0000.bmp"), texture},
      {Path("UP0000.BMP"), texture},
      {Path("masks.avi"), texture},
      {Path("m0000.bmp"), {"--texture", Path("tex.bmp"), "--codec", "FFV1", "--fps", "12"}},
  };
  for (const auto& [input, extra] : cases) {
    // The trace pairs the input with the last extra argument, which tells the codec case apart
    // from the plain m0000.bmp case.
    SCOPED_TRACE(input + " " + extra.back());
    const TResult r = Run(kCli, Args(input, "out.avi", extra));
    ASSERT_EQ(r.status, 0) << r.err;
    // A successful run must print nothing on standard error.
    EXPECT_EQ(r.err, "");
    const std::vector<TDIB> frames = ReadAvi(Path("out.avi"));
    ASSERT_EQ(frames.size(), singles.size());
    for (int i = 0; i < kFrames; ++i) EXPECT_TRUE(SamePixels(frames[i], singles[i])) << i;
  }
}

// Random dots: the generator starts at seed 0 and runs on, so the first frame is the single
// render and the next ones differ from renders started afresh.
TEST_F(DotweaveCliAnimate, RandomDotsStartAsRenderAndRunOn) {
  // Randm=1 asks for random dots, and --blend goes to both the animate run and the reference
  // renders.
  const std::vector<std::string> dots = {"--set", "Randm=1", "--blend"};
  const TResult r = Run(kCli, Args(Path("m0000.bmp"), "out.avi", dots));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<TDIB> frames = ReadAvi(Path("out.avi"));
  // Three frames, because the sequence starting at m0000.bmp has three masks.
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_TRUE(SamePixels(frames[0], Render(Path("m0000.bmp"), dots)));
  // A fresh render of mask 1 starts the generator again, so it must not match the second animated
  // frame.
  EXPECT_FALSE(SamePixels(frames[1], Render(SequenceFileName(Path("m"), 1), dots)));
}

TEST_F(DotweaveCliAnimate, UnreadableInputsExitWithOneAndLeaveNoOutput) {
  WriteBmp(Mask(0), Path("shot.bmp"));
  // The length is given so the embedded zero bytes are kept; without it the string would end at
  // the first NUL.
  WriteBytes(Path("junk.avi"), std::string("RIFF\x10\0\0\0AVI LIST", 16));
  for (const char* name : {"junk.webm", "junk.mp4", "junk.gif"})
    WriteBytes(Path(name), "not a video at all, only words");
  WriteBmp(Mask(0), Path("b0000.bmp"));
  // b0000.bmp is valid and b0001.bmp is not, so the sequence fails on its second file and the
  // message must name that file.
  WriteBytes(Path("b0001.bmp"), "BM not a picture");
  TVideoWriter empty;  // a video without frames: nothing to render is no success
  const TDIB first = Mask(0);
  ASSERT_TRUE(empty.OpenOutput(&first, Path("empty.avi")));
  ASSERT_TRUE(empty.CloseOutput());
  const std::pair<std::string, std::string> cases[] = {
      {Path("shot.bmp"), "First bitmap in sequence must be named like: \"NAME0000.bmp\""},
      {Path("m0000.png"), "Unsupported file type"},
      {Path("missing.avi"), "file not found"},
      {Path("junk.avi"), "junk.avi: cannot be read as a video file"},
      // The other types name the type the file claims.
      {Path("junk.webm"), "junk.webm: cannot be read as a video of type WebM"},
      {Path("junk.mp4"), "junk.mp4: cannot be read as a video of type MP4"},
      {Path("junk.gif"), "junk.gif: cannot be read as a video of type GIF"},
      {Path("b0000.bmp"), "b0001.bmp"},
      {Path("empty.avi"), "empty.avi: holds no frame"},
  };
  for (const auto& [input, reason] : cases) {
    // Written before each run: a bitmap under a .png name, for the case that expects Unsupported
    // file type.
    WriteBmp(Mask(0), Path("m0000.png"));
    const TResult r = Run(kCli, Args(input, "out.avi", {"--set", "Randm=1"}));
    // Every case must exit with kExitUnreadable, print one line containing its reason and leave no
    // out.avi.
    EXPECT_EQ(r.status, kExitUnreadable) << input << ": " << r.err;
    EXPECT_EQ(cli_test::LineCount(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(Path("out.avi"))) << input;
  }
}

// A run that fails after frames were written keeps the earlier file of that name as it was and
// leaves nothing beside it.
TEST_F(DotweaveCliAnimate, FailedRunKeepsTheEarlierOutput) {
  WriteBmp(Mask(0), Path("b0000.bmp"));
  WriteBmp(Mask(1), Path("b0001.bmp"));
  // Two readable frames come first, so the failure happens only after frames were written.
  WriteBytes(Path("b0002.bmp"), "BM not a picture");
  WriteBytes(Path("out.avi"), "earlier");
  const TResult r = Run(kCli, Args(Path("b0000.bmp"), "out.avi", {"--set", "Randm=1"}));
  EXPECT_EQ(r.status, kExitUnreadable) << r.err;
  std::ifstream in(Path("out.avi"), std::ios::binary);
  // The content that existed before the run is read back unchanged.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
  // No name containing .tmp- may remain in the scratch folder.
  for (const auto& entry : std::filesystem::directory_iterator(Path(".")))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

TEST_F(DotweaveCliAnimate, CommandLineMistakesAndBadValues) {
  // out.bmp as an animate output is a usage error. --fps 0 and --fps 101 are bad values, while 12
  // works in the first test. An unknown codec name is a bad value, --fps is refused by render, and
  // a missing input is a usage error.
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{"animate", Path("m0000.bmp"), "-o", Path("out.bmp"), "--set", "Randm=1"}, kExitUsage},
      {{"animate", Path("m0000.bmp"), "-o", Path("out.avi"), "--fps", "0"}, kExitBadValue},
      {{"animate", Path("m0000.bmp"), "-o", Path("out.avi"), "--fps", "101"}, kExitBadValue},
      {{"animate", Path("m0000.bmp"), "-o", Path("out.avi"), "--codec", "FFV"}, kExitBadValue},
      {{"render", Path("m0000.bmp"), "-o", Path("out.png"), "--fps", "25"}, kExitUsage},
      {{"animate", "-o", Path("out.avi")}, kExitUsage},
  };
  for (const auto& [args, status] : cases) {
    const TResult r = Run(kCli, args);
    std::string line;
    for (const std::string& arg : args) line += arg + ' ';
    EXPECT_EQ(r.status, status) << line << ": " << r.err;
    // No case may create out.avi, whatever status it ends with.
    EXPECT_FALSE(std::filesystem::exists(Path("out.avi")));
  }
}

}  // namespace
