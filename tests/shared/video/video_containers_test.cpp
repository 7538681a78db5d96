// Video by the output name's extension, as the command-line tools write it: read back with
// ffprobe, ffmpeg and our own reader; animated masks from every video type; damaged inputs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "cli/common/exit_status.h"
#include "avi_test_util.h"
#include "platform/bmp.h"
#include "platform/bmp_sequence.h"
#include "platform/color.h"
#include "shared/video/avi_video.h"

using namespace avitest;

namespace {

// The tool paths are built from the build and source directories given at compile time; SetUp
// skips every test when either binary is missing, so a partial build gives skips rather than
// failures.
const std::string kDotweave = DW_BINARY_DIR "/cli/dotweave-cli/dotweave-cli";
const std::string kMaskwright = DW_BINARY_DIR "/cli/maskwright-cli/maskwright-cli";
const std::string kModel = DW_SOURCE_DIR "/assets/samples/torus.3ds";
const std::string kTexture = DW_SOURCE_DIR "/assets/samples/waves_texture.bmp";
// Six frames throughout: SetUp writes six masks, the animate runs start from the first of them,
// and MinLumaPsnr expects this many compared frames.
constexpr int kFrames = 6;
// 160x120 matches the "--size 160x120" strings given to maskwright-cli and the PWidth/PHeight
// settings that Animate passes.
constexpr int kW = 160, kH = 120;

// A grey sphere that moves to the right frame by frame.
TDIB Mask(int frame, int w = kW, int h = kH) {
  TDIB mask;
  mask.SetColorTable(GreyRamp());
  mask.SetSize(w, h, 8);
  // The centre moves 4 pixels a frame, from x of about 53.3 at frame 0 to 73.3 at frame 5; the
  // radius is 40 on a 120-pixel height.
  const double cx = w / 3.0 + 4 * frame, cy = h / 2.0, r = h / 3.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double d = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (r * r);
      // Inside the circle the grey falls from 255 at the centre to about 40 at the rim, for
      // example d = 0.75 gives 40 + 215 * 0.5, cast to 147; outside it is 0, so the edge is a
      // sharp step.
      mask.ScanLine(y)[x] = d < 1 ? static_cast<std::uint8_t>(40 + 215 * std::sqrt(1 - d)) : 0;
    }
  return mask;
}

// Fields missing from ffprobe's output stay 0 or empty: Probe reads absent keys as empty strings,
// and atoi of an empty string gives 0.
struct TProbe {
  int frames = 0, width = 0, height = 0;
  std::string rate, codec, pixFmt;
};

TProbe Probe(const std::string& path) {
  // With -count_frames ffprobe decodes the whole stream, so nb_read_frames is the number of frames
  // that actually decode rather than a count from a header; "default=nw=1" prints bare key=value
  // lines.
  std::istringstream lines(RunCommand(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=nb_read_frames,width,height,r_frame_rate,codec_name,pix_fmt -of default=nw=1 " +
      Quote(path)));
  std::map<std::string, std::string> v;
  // Each line is split at its first '='; lines without one are ignored.
  for (std::string line; std::getline(lines, line);)
    if (const auto eq = line.find('='); eq != std::string::npos)
      v[line.substr(0, eq)] = line.substr(eq + 1);
  TProbe p;
  p.frames = std::atoi(v["nb_read_frames"].c_str());
  p.width = std::atoi(v["width"].c_str());
  p.height = std::atoi(v["height"].c_str());
  // The rate stays the rational string ffprobe prints, such as "25/1", so tests compare it as
  // text.
  p.rate = v["r_frame_rate"], p.codec = v["codec_name"], p.pixFmt = v["pix_fmt"];
  return p;
}

// The lowest luma PSNR in dB of any frame of `lossy` against the same frame of `lossless`.
double MinLumaPsnr(const std::string& lossy, const std::string& lossless, const std::string& log) {
  // Both inputs are converted to yuv444p so the psnr filter compares like with like; it writes one
  // stats line per frame to `log`, and "-f null -" discards the decoded video.
  RunCommand("ffmpeg -v error -i " + Quote(lossy) + " -i " + Quote(lossless) +
             " -lavfi '[0:v]format=yuv444p[a];[1:v]format=yuv444p[b];[a][b]psnr=stats_file=" +
             log + "' -f null - 2>&1");
  std::ifstream in(log);
  // Starting high means a log with no stats lines returns 1e9; the frame count check below catches
  // that case.
  double lowest = 1e9;
  int frames = 0;
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find("psnr_y:");
    if (at == std::string::npos) continue;
    // The value runs from just after "psnr_y:" to the next space; for "n:1 ... psnr_y:42.13
    // psnr_u:..." it is "42.13".
    const std::string value = line.substr(at + 7, line.find(' ', at) - at - 7);
    // Identical frames report "inf", counted as 99 dB so they pass any threshold.
    lowest = std::min(lowest, value == "inf" ? 99.0 : std::atof(value.c_str()));
    ++frames;
  }
  EXPECT_EQ(frames, kFrames) << "every frame compared";
  return lowest;
}

// TVideoWriter serves here as the reader; frames are numbered from InputStart, and reading stops
// at the first failure, so a short vector shows up in the callers' size assertions.
std::vector<TDIB> ReadFrames(const std::string& path) {
  TVideoWriter reader;
  std::vector<TDIB> frames;
  EXPECT_TRUE(reader.OpenInput(path)) << reader.InputError();
  for (std::int64_t i = 0; i < reader.InputLength(); ++i) {
    TDIB frame;
    if (!reader.ReadFrame(reader.InputStart() + i, frame)) break;
    frames.push_back(frame);
  }
  return frames;
}

// Same colours at every pixel, whatever the depth of either picture.
bool SameColours(const TDIB& a, const TDIB& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.PixelColor(x, y) != b.PixelColor(x, y)) return false;
  return true;
}

// Counts distinct colours over all frames together; the GIF check uses it because a GIF frame can
// hold at most 256 colours.
std::size_t ColourCount(const std::vector<TDIB>& frames) {
  std::set<std::uint32_t> colours;
  for (const TDIB& f : frames)
    for (int y = 0; y < f.Height(); ++y)
      for (int x = 0; x < f.Width(); ++x) colours.insert(f.PixelColor(x, y));
  return colours.size();
}

class VideoContainersTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (!fs::exists(kDotweave) || !fs::exists(kMaskwright)) GTEST_SKIP() << "tools not built";
    if (!HaveTool("ffprobe") || !HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg tools missing";
    // Every test starts with the same six BMP masks in its temporary directory.
    for (int i = 0; i < kFrames; ++i) WriteBmp(Mask(i), SequenceFileName(Path("m"), i));
  }
  // Exit status and standard error of a tool.
  int Tool(const std::string& tool, const std::vector<std::string>& args, std::string* err = {}) {
    std::string command = Quote(tool);
    for (const std::string& a : args) command += " " + Quote(a);
    int status = 0;
    // The order "2>&1 >/dev/null" sends standard error into the captured text and then discards
    // standard output, so `text` is standard error alone.
    const std::string text = RunCommand(command + " 2>&1 >/dev/null", &status);
    if (err) *err = text;
    // A tool killed by a signal gives -1, which matches no expected exit status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int Animate(const std::string& input, const std::string& out, std::vector<std::string> extra,
              std::string* err = {}) {
    std::vector<std::string> args = {"animate",    input,   "-o",          out,   "--set",
                                     "CustomRez=1", "--set", "PWidth=" + std::to_string(kW),
                                     "--set",      "PHeight=" + std::to_string(kH)};
    // The extra arguments follow the size settings; the impossible-size test passes "PHeight=1"
    // through here.
    args.insert(args.end(), extra.begin(), extra.end());
    return Tool(kDotweave, args, err);
  }
};

struct TPattern {
  const char* name;
  // An empty argument list selects maskwright-cli's export of the model's depth masks instead of a
  // dotweave-cli animation.
  std::vector<std::string> args;  // empty: depth masks of maskwright-cli
};

class ContainerTable : public VideoContainersTest,
                       public ::testing::WithParamInterface<TPattern> {
 public:
  int Write(const std::string& out) {
    const TPattern& p = GetParam();
    if (p.args.empty())
      return Tool(kMaskwright, {"export", kModel, "-o", out, "--size", "160x120", "--frames",
                                std::to_string(kFrames)});
    // Stereogram patterns animate the mask sequence, named from its first file.
    return Animate(Path("m0000.bmp"), out, p.args);
  }
};

// Every type: the frames, size and rate; MKV exact; GIF exact where the animation has at most 256
// colours; MP4 and WebM at the default quality at least 38 dB of luma on every frame.
TEST_P(ContainerTable, FramesSizeRateAndFidelity) {
  // The AVI written with the same pattern serves as the exact reference that every other type is
  // measured against.
  const std::string reference = Path("ref.avi");
  ASSERT_EQ(Write(reference), 0);
  const std::vector<TDIB> exact = ReadFrames(reference);
  ASSERT_EQ(exact.size(), static_cast<std::size_t>(kFrames));
  for (const char* type : {"mp4", "webm", "mkv", "gif"}) {
    SCOPED_TRACE(type);
    const std::string out = Path(std::string("out.") + type);
    ASSERT_EQ(Write(out), 0);
    const TProbe probe = Probe(out);
    EXPECT_EQ(probe.frames, kFrames);
    EXPECT_EQ(probe.width, kW);
    EXPECT_EQ(probe.height, kH);
    // The rate is not checked for GIF.
    if (std::string(type) != "gif") EXPECT_EQ(probe.rate, "25/1");
    const std::vector<TDIB> back = ReadFrames(out);
    ASSERT_EQ(back.size(), static_cast<std::size_t>(kFrames));
    const std::string t = type;
    // GIF is compared exactly only when the whole animation fits in 256 colours; otherwise GIF
    // gets only the frame, size and rate checks.
    if (t == "mkv" || (t == "gif" && ColourCount(exact) <= 256)) {
      for (int i = 0; i < kFrames; ++i) EXPECT_TRUE(SameColours(back[i], exact[i])) << i;
    } else if (t == "mp4" || t == "webm") {
      // The same log path is reused for MP4 and WebM; each run writes its own.
      EXPECT_GE(MinLumaPsnr(out, reference, Path("psnr.log")), 38.0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, ContainerTable,
    ::testing::Values(TPattern{"Dots8", {"--set", "Randm=1", "--set", "BitRate=8"}},
                      TPattern{"Dots24", {"--set", "Randm=1", "--set", "BitRate=24"}},
                      TPattern{"Texture24",
                               {"--set", "Randm=0", "--set", "BitRate=24", "--texture",
                                kTexture}},
                      TPattern{"DepthMasks", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The container's properties: index first in MP4, looping GIF, VP9 in WebM, grey FFV1 masks.
TEST_F(VideoContainersTest, EachTypeHasItsCodecAndLayout) {
  const std::map<std::string, std::string> codecs = {
      {"mp4", "h264"}, {"webm", "vp9"}, {"mkv", "ffv1"}, {"gif", "gif"}};
  for (const auto& [type, codec] : codecs) {
    const std::string out = Path("turn." + type);
    // Four frames are enough here, since only the codec and layout are checked.
    ASSERT_EQ(Tool(kMaskwright, {"export", kModel, "-o", out, "--size", "160x120", "--frames", "4"}),
              0);
    EXPECT_EQ(Probe(out).codec, codec) << type;
  }
  EXPECT_EQ(Probe(Path("turn.mp4")).pixFmt, "yuv420p");
  EXPECT_EQ(Probe(Path("turn.mkv")).pixFmt, "gray") << "depth masks are one grey plane";
  std::ifstream mp4(Path("turn.mp4"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(mp4)), {});
  // The "moov" box appearing before "mdat" in the bytes means the index precedes the media data.
  EXPECT_LT(bytes.find("moov"), bytes.find("mdat")) << "index at the front for streaming";
  // ffprobe's trace log reports the GIF's loop count; a count of 0 means the animation repeats for
  // ever.
  EXPECT_NE(RunCommand("ffprobe -v trace " + Quote(Path("turn.gif")) + " 2>&1")
                .find("Loop count is 0"),
            std::string::npos)
      << "loops for ever";
}

// H.264 in 4:2:0 takes even sizes only: an odd last column and row are dropped, not the file.
TEST_F(VideoContainersTest, Mp4OfAnOddSizeDropsTheOddColumnAndRow) {
  // 161x121 is odd in both directions, so the output should shrink by one pixel each way to
  // 160x120.
  ASSERT_EQ(Tool(kMaskwright,
                 {"export", kModel, "-o", Path("odd.mp4"), "--size", "161x121", "--frames", "3"}),
            0);
  const TProbe probe = Probe(Path("odd.mp4"));
  EXPECT_EQ(probe.width, 160);
  EXPECT_EQ(probe.height, 120);
  EXPECT_EQ(probe.frames, 3);
}

// The quality option reaches the lossy types: a lower quality makes a smaller file.
TEST_F(VideoContainersTest, QualityOptionReachesMp4AndWebm) {
  for (const char* type : {"mp4", "webm"}) {
    SCOPED_TRACE(type);
    const std::string low = Path(std::string("low.") + type);
    const std::string high = Path(std::string("high.") + type);
    ASSERT_EQ(Animate(Path("m0000.bmp"), low, {"--set", "Randm=1", "--quality", "20"}), 0);
    ASSERT_EQ(Animate(Path("m0000.bmp"), high, {"--set", "Randm=1", "--quality", "95"}), 0);
    // Quality 20 must give a file less than half the size of quality 95 for the same frames.
    EXPECT_LT(fs::file_size(low) * 2, fs::file_size(high));
  }
}

// New FFV1 streams are version 3 with slices, in AVI and MKV; masks are grey, stereograms
// colour; all read back exactly, and a version 1 file of another program still reads.
TEST_F(VideoContainersTest, Ffv1IsVersion3WithSlicesAndReadsBackExactly) {
  // Without "--codec" this AVI is the reference the FFV1 files are compared with.
  ASSERT_EQ(Animate(Path("m0000.bmp"), Path("raw.avi"), {"--set", "Randm=1", "--set", "BitRate=24"}),
            0);
  ASSERT_EQ(Animate(Path("m0000.bmp"), Path("dots.avi"),
                    {"--set", "Randm=1", "--set", "BitRate=24", "--codec", "FFV1"}),
            0);
  ASSERT_EQ(Tool(kMaskwright, {"export", kModel, "-o", Path("masks.avi"), "--size", "160x120",
                               "--frames", "4", "--codec", "FFV1"}),
            0);
  ASSERT_EQ(Tool(kMaskwright, {"export", kModel, "-o", Path("masks_raw.avi"), "--size",
                               "160x120", "--frames", "4"}),
            0);
  for (const char* file : {"dots.avi", "masks.avi"}) {
    // ffmpeg's "-debug pict" output includes the FFV1 decoder's global header, reporting the
    // version; the absence of "slices:1x1" means the frame is split into more than one slice.
    const std::string debug = RunCommand("ffmpeg -v debug -debug pict -i " + Quote(Path(file)) +
                                         " -frames:v 1 -f null - 2>&1");
    EXPECT_NE(debug.find("global: ver:3"), std::string::npos) << file;
    EXPECT_EQ(debug.find("slices:1x1"), std::string::npos) << file;
  }
  EXPECT_EQ(Probe(Path("masks.avi")).pixFmt, "gray");
  EXPECT_EQ(Probe(Path("dots.avi")).pixFmt, "bgr0");
  // Re-encoding the reference at FFV1 level 1 stands for a version 1 file from another encoder.
  RunCommand("ffmpeg -v error -i " + Quote(Path("raw.avi")) +
             " -c:v ffv1 -level 1 -pix_fmt bgr0 " + Quote(Path("old.avi")));
  const std::vector<TDIB> raw = ReadFrames(Path("raw.avi"));
  for (const char* file : {"dots.avi", "old.avi"}) {
    const std::vector<TDIB> back = ReadFrames(Path(file));
    ASSERT_EQ(back.size(), raw.size()) << file;
    for (std::size_t i = 0; i < raw.size(); ++i) EXPECT_TRUE(SameColours(back[i], raw[i])) << file;
  }
  const std::vector<TDIB> masks = ReadFrames(Path("masks.avi")),
                          masksRaw = ReadFrames(Path("masks_raw.avi"));
  ASSERT_EQ(masks.size(), 4u);
  for (std::size_t i = 0; i < masks.size(); ++i) {
    EXPECT_EQ(masks[i].BitCount(), 8);
    // Grey FFV1 masks must come back as 8-bit frames with the grey ramp palette, not as true
    // colour.
    EXPECT_EQ(masks[i].ColorTable(), GreyRamp());
    EXPECT_TRUE(SameColours(masks[i], masksRaw[i]));
  }
}

// Animated masks from MP4, MKV (8 and 16 bits of grey) and GIF give the stereograms of the same
// masks as a BMP sequence.
TEST_F(VideoContainersTest, VideoMasksEqualTheBmpSequence) {
  const std::vector<std::string> dots = {"--set", "Randm=1", "--set", "BitRate=8"};
  ASSERT_EQ(Animate(Path("m0000.bmp"), Path("ref.avi"), dots), 0);
  // Our writer makes the MKV and GIF; ffmpeg the lossless MP4 and the 16-bit MKV.
  for (const char* type : {"mkv", "gif"}) {
    TVideoWriter writer;
    TDIB first = Mask(0);
    // The first mask serves as the frame template for OpenOutput; WriteFrame then takes each
    // frame's pixel bits and its index.
    ASSERT_TRUE(writer.OpenOutput(&first, Path(std::string("masks.") + type)));
    for (int i = 0; i < kFrames; ++i) ASSERT_TRUE(writer.WriteFrame(Mask(i).Bits(), i));
    ASSERT_TRUE(writer.CloseOutput());
  }
  {
    std::ofstream raw(Path("masks.raw"), std::ios::binary);
    for (int i = 0; i < kFrames; ++i) {
      const TDIB m = Mask(i);
      // Writing exactly kW bytes from each scan line gives the tightly packed rows that ffmpeg's
      // rawvideo input expects.
      for (int y = 0; y < kH; ++y) raw.write(reinterpret_cast<const char*>(m.ScanLine(y)), kW);
    }
  }
  const std::string rawIn = "ffmpeg -v error -f rawvideo -pix_fmt gray -s 160x120 -r 25 -i " +
                            Quote(Path("masks.raw"));
  // "-qp 0" makes x264 lossless, and the full-range yuvj420p keeps greys 0 to 255 without
  // limited-range rounding.
  RunCommand(rawIn + " -c:v libx264 -qp 0 -pix_fmt yuvj420p " + Quote(Path("masks.mp4")));
  RunCommand(rawIn + " -c:v ffv1 -pix_fmt gray16le " + Quote(Path("masks16.mkv")));
  // Checks that ffmpeg really wrote 16-bit grey, so the reader's 16-bit path is what gets tested.
  ASSERT_EQ(Probe(Path("masks16.mkv")).pixFmt, "gray16le");
  const std::vector<TDIB> reference = ReadFrames(Path("ref.avi"));
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(kFrames));
  for (const char* input : {"masks.mp4", "masks.mkv", "masks16.mkv", "masks.gif"}) {
    SCOPED_TRACE(input);
    // Each video input must give the same stereograms as the BMP sequence did for ref.avi; out.avi
    // is overwritten for each input.
    ASSERT_EQ(Animate(Path(input), Path("out.avi"), dots), 0);
    const std::vector<TDIB> out = ReadFrames(Path("out.avi"));
    ASSERT_EQ(out.size(), reference.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(SameColours(out[i], reference[i])) << i;
  }
}

// A video whose frames change size part-way: each frame is fitted as a mask is.
TEST_F(VideoContainersTest, FrameSizeChangingPartWayIsFitted) {
  // The concat demuxer resolves these relative names against the list file's directory.
  std::ofstream(Path("list.txt")) << "file 'a.mkv'\nfile 'b.mkv'\n";
  // 0.12 seconds at 25 frames a second gives three frames from each source, six in all.
  for (const auto& [name, size] : {std::pair{"a.mkv", "160x120"}, std::pair{"b.mkv", "80x60"}})
    RunCommand("ffmpeg -v error -f lavfi -i testsrc=size=" + std::string(size) +
               ":rate=25:duration=0.12 -pix_fmt gray -c:v ffv1 " + Quote(Path(name)));
  // "-c copy" joins the streams without re-encoding, so the frame size really changes from 160x120
  // to 80x60 part-way through; "-safe 0" lets the list name any path.
  RunCommand("ffmpeg -v error -f concat -safe 0 -i " + Quote(Path("list.txt")) +
             " -c copy " + Quote(Path("both.mkv")));
  std::string err;
  ASSERT_EQ(Animate(Path("both.mkv"), Path("out.avi"), {"--set", "Randm=1"}, &err), 0) << err;
  const std::vector<TDIB> out = ReadFrames(Path("out.avi"));
  ASSERT_EQ(out.size(), 6u);
  // The 80x60 frames must also come out at the full output width.
  for (const TDIB& f : out) EXPECT_EQ(f.Width(), kW);
}

struct TDamage {
  const char* name;
  const char* file;
  // The first argument is the temporary directory holding the good files, the second the damaged
  // file's path.
  std::function<void(const std::string& good, const std::string& bad)> make;
};

void Cut(const std::string& from, const std::string& to, double part) {
  std::ifstream in(from, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Keeps the first `part` of the bytes, for example 6000 of a 10000-byte file when part is 0.6.
  std::ofstream(to, std::ios::binary) << bytes.substr(0, static_cast<std::size_t>(bytes.size() * part));
}

// Bad input: one line naming the file and the reason, exit 1, the earlier output kept.
TEST_F(VideoContainersTest, DamagedInputsFailWithOneLineAndKeepTheEarlierOutput) {
  // Ten frames give enough data that a cut at 60 percent falls in the middle of the frames.
  for (const char* type : {"mp4", "webm"})
    ASSERT_EQ(Tool(kMaskwright, {"export", kModel, "-o", Path(std::string("good.") + type),
                                 "--size", "160x120", "--frames", "10"}),
              0);
  const std::vector<TDamage> table = {
      {"damaged MP4", "bad.mp4",
       [](const std::string& dir, const std::string& bad) {
         std::ifstream in(dir + "/good.mp4", std::ios::binary);
         std::string bytes((std::istreambuf_iterator<char>(in)), {});
         // Renaming the "moov" box leaves the file without an index that a reader can find.
         bytes.replace(bytes.find("moov"), 4, "xxxx");
         std::ofstream(bad, std::ios::binary) << bytes;
       }},
      {"cut MP4", "cut.mp4",
       [](const std::string& dir, const std::string& bad) { Cut(dir + "/good.mp4", bad, 0.6); }},
      {"cut WebM", "cut.webm",
       [](const std::string& dir, const std::string& bad) { Cut(dir + "/good.webm", bad, 0.6); }},
      {"GIF without frames", "empty.gif",
       [](const std::string&, const std::string& bad) {
         // A GIF signature and screen description followed straight by the trailer, so the file
         // holds no image.
         const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 16, 0, 16, 0, 0, 0, 0, ';'};
         std::ofstream(bad, std::ios::binary).write(reinterpret_cast<const char*>(gif), sizeof gif);
       }},
      {"not a video", "notes.mkv",
       [](const std::string&, const std::string& bad) {
         std::ofstream(bad) << "these are notes, not a video\n";
       }},
  };
  for (const TDamage& row : table) {
    SCOPED_TRACE(row.name);
    row.make(dir_.string(), Path(row.file));
    // The earlier output is rewritten for each row, so one row's result cannot carry over to the
    // next.
    std::ofstream(Path("earlier.mp4")) << "earlier";
    std::string err;
    EXPECT_EQ(Animate(Path(row.file), Path("earlier.mp4"), {"--set", "Randm=1"}, &err), kExitUnreadable);
    // Exactly one newline means the error is a single line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(row.file), std::string::npos) << err;
    std::ifstream kept(Path("earlier.mp4"));
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "earlier");
  }
}

// A size the output type cannot take: one line saying the size it needs, no file made.
TEST_F(VideoContainersTest, ImpossibleOutputSizeSaysTheSizeTheTypeNeeds) {
  std::string err;
  // This "PHeight=1" comes after the size Animate sets, giving a height that MP4 cannot take.
  EXPECT_EQ(Animate(Path("m0000.bmp"), Path("thin.mp4"), {"--set", "Randm=1", "--set", "PHeight=1"},
                    &err),
            kExitUnwritable);
  EXPECT_NE(err.find("thin.mp4: MP4 video needs a width and height of 2 to 16384 pixels"),
            std::string::npos)
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // Nothing existed at this path before, so any file here was made by the failed run.
  EXPECT_FALSE(fs::exists(Path("thin.mp4")));
}

// A write that the system refuses (a full disk; here a file size limit) gives the system's
// reason, and the earlier file stays.
TEST_F(VideoContainersTest, FailedWriteSaysTheSystemsReason) {
  std::ofstream(Path("out.avi")) << "earlier";
  // Ignoring SIGXFSZ makes a write past the "ulimit -f 64" block limit fail with EFBIG instead of
  // killing the process; ignored signals stay ignored across exec, and exec makes the exit status
  // the tool's own.
  std::string command = "trap '' XFSZ\nulimit -f 64\nexec " + Quote(kDotweave);
  const std::vector<std::string> args = {"animate", Path("m0000.bmp"), "-o",    Path("out.avi"),
                                         "--set",   "Randm=1",         "--set", "CustomRez=1",
                                         "--set",   "PWidth=160",      "--set", "PHeight=120"};
  for (const std::string& a : args) command += " " + Quote(a);
  // Writing the commands to a script avoids quoting them again inside "sh -c".
  std::ofstream(Path("run.sh")) << command << "\n";
  int status = 0;
  const std::string err = RunCommand("sh " + Quote(Path("run.sh")) + " 2>&1 >/dev/null", &status);
  EXPECT_NE(status, 0);
  // The message must contain the system's text for EFBIG.
  EXPECT_NE(err.find(std::strerror(EFBIG)), std::string::npos) << err;
  std::ifstream kept(Path("out.avi"));
  // The earlier file must survive the failed write unchanged.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "earlier");
}

}  // namespace
