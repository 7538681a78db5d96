/*
 * Tests TVideoWriter both as an AVI writer and as a reader of its own files. Each test writes
 * MakePicture frames, then decodes them back, walks the RIFF chunks with ReadRiff, or asks
 * ffprobe. The fixture's WriteFile keeps the written pictures in written_ and the codec the writer
 * settled on in usedCodec_, so a test compares against them after ReadAll. Parameterised suites
 * cover raw depths and sizes, and every known codec at 24 and 8 bits. Failure tests fork a child
 * under a file size limit so that writes fail partway, then check the earlier file and the
 * folder's entries.
 */
#include "shared/video/avi_video.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <algorithm>
#include <fstream>

#include "avi_test_util.h"
#include "platform/atomic_file.h"
#include "shared/video/video_codecs.h"

using namespace avitest;

namespace {

// A temporary-folder fixture that writes files with one TVideoWriter and reads them back with
// another.
class AviVideoTest : public TempDirTest {
 protected:
  // Writes `frames` pictures of that kind; they are kept in `written_`.
  bool WriteFile(const std::string& path, int width, int height, int bits, int frames,
                 std::uint32_t codec = 0) {
    // The first picture goes to OpenOutput and fixes the stream's size and depth. Frames then take
    // indices 0, 1, 2 in order. Any failing step returns false without closing the output. Frame
    // rate 7 is what RiffHeaders finds as dwRate over a dwScale of 1.
    TVideoWriter writer;
    TCompressOptions options;
    options.fccHandler = codec;
    writer.SetCompressOptions(options);
    writer.SetFrameRate(7);
    written_.clear();
    for (int i = 0; i < frames; ++i) written_.push_back(MakePicture(width, height, bits, i));
    if (!writer.OpenOutput(&written_[0], path)) return false;
    // Read right after opening: a codec that cannot be used is replaced by uncompressed at that
    // point, which reports 0.
    usedCodec_ = writer.OutputCodec();
    for (int i = 0; i < frames; ++i)
      if (!writer.WriteFrame(written_[i].Bits(), i)) return false;
    return writer.CloseOutput();
  }
  // Reads frames from InputStart on and stops at the first read that fails, so a short vector
  // shows how far decoding got; closing the input must succeed.
  std::vector<TDIB> ReadAll(const std::string& path) {
    TVideoWriter reader;
    std::vector<TDIB> frames;
    if (!reader.OpenInput(path)) return frames;
    for (std::int64_t i = 0; i < reader.InputLength(); ++i) {
      TDIB dib;
      if (!reader.ReadFrame(reader.InputStart() + i, dib)) break;
      frames.push_back(dib);
    }
    EXPECT_TRUE(reader.CloseInput());
    return frames;
  }

  std::vector<TDIB> written_;
  std::uint32_t usedCodec_ = 0;
};

struct TRawCase {
  int width, height, bits;
};

// Each TRawCase runs the three raw tests below.
class AviRawTest : public AviVideoTest, public ::testing::WithParamInterface<TRawCase> {};

// Odd widths exercise the row padding, which the file stores exactly as a DIB does.
INSTANTIATE_TEST_SUITE_P(Sizes, AviRawTest,
                         ::testing::Values(TRawCase{64, 48, 24}, TRawCase{61, 47, 24},
                                           TRawCase{64, 48, 8}, TRawCase{13, 9, 8}));

TEST_P(AviRawTest, UncompressedFramesReadBackExactly) {
  const TRawCase c = GetParam();
  const std::string path = Path("raw.avi");
  ASSERT_TRUE(WriteFile(path, c.width, c.height, c.bits, 4));
  // Without a codec code the writer stays uncompressed.
  EXPECT_EQ(usedCodec_, 0u);
  const std::vector<TDIB> frames = ReadAll(path);
  ASSERT_EQ(frames.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(SamePixels(frames[i], written_[i])) << "frame " << i;
    // The stream palette is the first picture's table, in every frame.
    if (c.bits == 8) {
      EXPECT_EQ(frames[i].ColorTable(), written_[0].ColorTable()) << i;
    }
  }
}

// Offsets follow the AVI stream header (fccType 0, fccHandler 4, dwScale 20, dwRate 24, dwStart
// 28, dwLength 32) and the 40-byte bitmap information header in strf (biWidth 4, biHeight 8,
// biBitCount 14, biCompression 16, biClrUsed 32).
TEST_P(AviRawTest, RiffHeaders) {
  const TRawCase c = GetParam();
  const std::string path = Path("layout.avi");
  ASSERT_TRUE(WriteFile(path, c.width, c.height, c.bits, 3));
  const TRiffFile riff = ReadRiff(path);
  // The outer list's id carries the form type with its trailing space, "AVI ".
  ASSERT_NE(riff.Find("RIFF:AVI "), nullptr);
  ASSERT_EQ(riff.Count("strh"), 1) << "exactly one stream";
  const TRiffChunk* strh = riff.Find("strh");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&riff.bytes[strh->offset]), 4), "vids");
  EXPECT_EQ(riff.U32(strh->offset + 20), 1u) << "dwScale";
  EXPECT_EQ(riff.U32(strh->offset + 24), 7u) << "dwRate";
  EXPECT_EQ(riff.U32(strh->offset + 28), 0u) << "dwStart";
  // dwLength must count the three frames written.
  EXPECT_EQ(riff.U32(strh->offset + 32), 3u) << "dwLength";

  const TRiffChunk* strn = riff.Find("strn");
  ASSERT_NE(strn, nullptr);
  // EXPECT_STREQ reads up to the first zero byte, so the name chunk must be zero-terminated.
  EXPECT_STREQ(reinterpret_cast<const char*>(&riff.bytes[strn->offset]), "Deepix video");

  const TRiffChunk* strf = riff.Find("strf");
  ASSERT_NE(strf, nullptr);
  const std::uint32_t bi = strf->offset;
  EXPECT_EQ(riff.I32(bi + 4), c.width);
  EXPECT_EQ(riff.I32(bi + 8), c.height) << "positive: bottom-up rows";
  EXPECT_EQ(riff.U16(bi + 14), c.bits);
  EXPECT_EQ(riff.U32(bi + 16), 0u) << "BI_RGB";
  if (c.bits == 8) {
    EXPECT_EQ(riff.U32(bi + 32), 256u) << "biClrUsed";
    // 40 header bytes plus 256 four-byte entries; each entry is stored blue, green, red and then a
    // fourth byte the loop does not check.
    ASSERT_GE(strf->size, 40u + 1024u);
    for (int i = 0; i < 256; ++i) {
      const TRGBQuad& q = written_[0].ColorTable()[i];
      const std::uint8_t* p = &riff.bytes[bi + 40 + 4 * i];
      EXPECT_TRUE(p[0] == q.rgbBlue && p[1] == q.rgbGreen && p[2] == q.rgbRed) << "entry " << i;
    }
  }
}

TEST_P(AviRawTest, RiffFramesAndIndex) {
  const TRawCase c = GetParam();
  const std::string path = Path("frames.avi");
  ASSERT_TRUE(WriteFile(path, c.width, c.height, c.bits, 3));
  const TRiffFile riff = ReadRiff(path);
  // The first stored row is the bottom one.
  const std::uint32_t stride = ((c.width * c.bits + 31) / 32) * 4;
  // FFmpeg's muxer names every video chunk "dc"; readers accept both names.
  const std::string chunk = riff.Find("00db") ? "00db" : "00dc";
  const TRiffChunk* frame = riff.Find(chunk);
  ASSERT_NE(frame, nullptr);
  // Worked sizes: 61 pixels at 24 bits give ((1464 + 31) / 32) * 4 = 184 bytes a row, one padding
  // byte past 183; 13 pixels at 8 bits give 16 bytes for 13 used. The chunk therefore holds padded
  // rows.
  EXPECT_EQ(frame->size, stride * c.height);
  // Only width * bits / 8 bytes are compared, leaving the padding out, against the picture's last
  // scan line.
  EXPECT_EQ(std::memcmp(&riff.bytes[frame->offset], written_[0].ScanLine(c.height - 1),
                        c.width * c.bits / 8),
            0);
  EXPECT_EQ(riff.Count(chunk), 3);
  const TRiffChunk* idx1 = riff.Find("idx1");
  ASSERT_NE(idx1, nullptr);
  ASSERT_EQ(idx1->size, 3u * 16u);
  // Each idx1 entry is 16 bytes (chunk id, flags, offset, size); 0x10 in the flags word at offset
  // 4 is the AVI key-frame flag, which must be set on every uncompressed frame.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(riff.U32(idx1->offset + 16 * i + 4) & 0x10u, 0x10u) << "key frame flag " << i;
}

// Depths without a stream format of their own are stored as 24-bit frames.
TEST_F(AviVideoTest, OtherDepthsBecomeTrueColor) {
  // The path is reused, so each depth's pass replaces the previous file.
  for (int bits : {1, 4, 16, 32}) {
    const std::string path = Path("depth.avi");
    ASSERT_TRUE(WriteFile(path, 21, 11, bits, 2)) << bits;
    const std::vector<TDIB> frames = ReadAll(path);
    ASSERT_EQ(frames.size(), 2u) << bits;
    for (int i = 0; i < 2; ++i) {
      // The expected picture is the written one given the first picture's table and then turned
      // into 24 bits, as the stream stores it.
      TDIB indexed = written_[i];
      indexed.SetColorTable(written_[0].ColorTable());
      EXPECT_TRUE(SamePixels(frames[i], indexed.ToTrueColor())) << bits << " bits, frame " << i;
    }
  }
}

TEST_F(AviVideoTest, FfprobeAgreesOnFramesAndRate) {
  if (!HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe missing";
  struct Case {
    int bits;
    std::uint32_t codec;
  } cases[] = {{24, 0}, {8, 0}, {24, MakeFourCC('F', 'F', 'V', '1')}};
  for (const Case& c : cases) {
    const std::string path = Path("probe.avi");
    ASSERT_TRUE(WriteFile(path, 32, 24, c.bits, 5, c.codec));
    int status = 0;
    const std::string out = RunCommand(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=nb_read_frames,r_frame_rate,width,height -of csv=p=0 " +
            Quote(path),
        &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "32,24,7/1,5\n") << "bits " << c.bits << " codec " << FourCCText(c.codec);
  }
}

// Every codec we offer, from a 24-bit and from an 8-bit picture (converted to true colour).
class AviCodecTest : public AviVideoTest,
                     public ::testing::WithParamInterface<std::tuple<TVideoCodec, int>> {};

// The name joins the codec's FourCC text and the depth with an underscore, so a failure names its
// codec.
INSTANTIATE_TEST_SUITE_P(Codecs, AviCodecTest,
                         ::testing::Combine(::testing::ValuesIn(KnownCodecs()),
                                            ::testing::Values(24, 8)),
                         [](const auto& info) {
                           return FourCCText(std::get<0>(info.param).fourcc) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST_P(AviCodecTest, RoundTrip) {
  const auto [codec, bits] = GetParam();
  // Codecs not built in are skipped rather than failed; usedCodec_ then checks that an available
  // one was really used.
  if (!FindAvailableCodec(codec.fourcc)) GTEST_SKIP() << codec.encoder << " not built in";
  const std::string path = Path("codec.avi");
  ASSERT_TRUE(WriteFile(path, 64, 48, bits, 5, codec.fourcc));
  EXPECT_EQ(usedCodec_, codec.fourcc) << "fell back to uncompressed";
  const TRiffFile riff = ReadRiff(path);
  ASSERT_NE(riff.Find("strh"), nullptr);
  EXPECT_EQ(riff.U32(riff.Find("strh")->offset + 4), codec.fourcc) << "fccHandler";
  const std::vector<TDIB> frames = ReadAll(path);
  ASSERT_EQ(frames.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    // Decoded codec frames must be 24-bit, also for 8-bit input.
    ASSERT_EQ(frames[i].BitCount(), 24);
    // 8-bit frames go through the colour table the picture had at opening.
    TDIB indexed = written_[i];
    indexed.SetColorTable(written_[0].ColorTable());
    const TDIB expected = indexed.ToTrueColor();
    // Lossless codecs must give the exact pixels; lossy ones a mean absolute difference below 12.
    if (codec.kind == TCodecKind::kLossless)
      EXPECT_TRUE(SamePixels(frames[i], expected)) << "frame " << i;
    else
      EXPECT_LT(MeanAbsDiff(frames[i], expected), 12.0) << "frame " << i;
  }
}

// Key-frame interval and quality reach the encoder: the file's index and size show them.
class AviOptionsTest : public AviVideoTest {
 protected:
  // Writes eight 64 x 48 frames with the given code, quality and key-frame interval, with the
  // key-frame flag set, and returns the parsed file. Every call uses the same path.
  TRiffFile Write(std::uint32_t code, std::int32_t quality, std::int32_t keyEvery) {
    TCompressOptions options;
    options.fccHandler = code;
    options.dwQuality = quality;
    options.dwKeyFrameEvery = keyEvery;
    options.dwFlags = kCompressKeyFrames;
    TVideoWriter writer;
    writer.SetCompressOptions(options);
    std::vector<TDIB> pictures;
    for (int i = 0; i < 8; ++i) pictures.push_back(MakePicture(64, 48, 24, i));
    const std::string path = Path("options.avi");
    EXPECT_TRUE(writer.OpenOutput(&pictures[0], path));
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(writer.WriteFrame(pictures[i].Bits(), i));
    EXPECT_TRUE(writer.CloseOutput());
    return ReadRiff(path);
  }
  // Sums only "00dc" chunks, so headers and the index do not count.
  static std::uint32_t FrameBytes(const TRiffFile& riff) {
    std::uint32_t sum = 0;
    for (const TRiffChunk& c : riff.chunks) sum += c.id == "00dc" ? c.size : 0;
    return sum;
  }
};

TEST_F(AviOptionsTest, KeyFrameInterval) {
  const std::uint32_t mpeg4 = MakeFourCC('F', 'M', 'P', '4');
  if (!FindAvailableCodec(mpeg4)) GTEST_SKIP() << "no MPEG-4 encoder";
  // With an interval of 3, the flagged entries must be exactly frames 0, 3 and 6 of the eight.
  const TRiffFile riff = Write(mpeg4, 9000, 3);
  const TRiffChunk* idx1 = riff.Find("idx1");
  ASSERT_NE(idx1, nullptr);
  ASSERT_EQ(idx1->size, 8u * 16u);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ((riff.U32(idx1->offset + 16 * i + 4) & 0x10u) != 0, i % 3 == 0) << "frame " << i;
}

TEST_F(AviOptionsTest, QualityChangesTheData) {
  int tested = 0;
  for (const char* code : {"FMP4", "MJPG", "H264"}) {
    const std::uint32_t fourcc = MakeFourCC(code[0], code[1], code[2], code[3]);
    if (!FindAvailableCodec(fourcc)) continue;
    // Quality 9000 against 500 with no key-frame interval; for each lossy codec present, the lower
    // quality must give fewer frame bytes.
    const std::uint32_t high = FrameBytes(Write(fourcc, 9000, 0));
    const std::uint32_t low = FrameBytes(Write(fourcc, 500, 0));
    EXPECT_LT(low, high) << code;
    ++tested;
  }
  // The test counts as skipped only when none of the three encoders exists.
  if (tested == 0) GTEST_SKIP() << "no lossy encoder";
}

TEST_F(AviVideoTest, CodecNames) {
  TVideoWriter writer;
  std::string text;
  writer.CodecName(text);
  // No codec chosen gives "UNCOMPRESSED"; a known one gives its code, "\n\r" and its description;
  // an unknown code falls back to "UNCOMPRESSED".
  EXPECT_EQ(text, "UNCOMPRESSED");
  TCompressOptions options;
  options.fccHandler = MakeFourCC('F', 'F', 'V', '1');
  writer.SetCompressOptions(options);
  writer.CodecName(text);
  EXPECT_EQ(text, "FFV1\n\rFFV1 lossless video codec");
  options.fccHandler = MakeFourCC('Z', 'Z', 'Z', 'Z');
  writer.SetCompressOptions(options);
  writer.CodecName(text);
  EXPECT_EQ(text, "UNCOMPRESSED");
}

// A stored code we cannot encode, or a size the codec refuses, still gives a playable file.
TEST_F(AviVideoTest, UnusableCodecWritesUncompressed) {
  struct Case {
    std::uint32_t code;
    int width, height;
  } cases[] = {{MakeFourCC('Z', 'Z', 'Z', 'Z'), 32, 24}, {MakeFourCC('F', 'M', 'P', '4'), 33, 25}};
  for (const Case& c : cases) {
    const std::string path = Path("fallback.avi");
    ASSERT_TRUE(WriteFile(path, c.width, c.height, 24, 2, c.code)) << FourCCText(c.code);
    EXPECT_EQ(usedCodec_, 0u);
    const std::vector<TDIB> frames = ReadAll(path);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(SamePixels(frames[1], written_[1]));
  }
}

TEST_F(AviVideoTest, OpenOutputReplacesOnlyFiles) {
  TVideoWriter writer;
  const std::string path = Path("old.avi");
  std::ofstream(path) << "old";
  // A null picture and an empty picture are refused before the earlier file is touched; afterwards
  // WriteFrame and CloseOutput fail because nothing is open.
  EXPECT_FALSE(writer.OpenOutput(nullptr, path));
  EXPECT_TRUE(fs::exists(path)) << "no picture: nothing is touched";
  TDIB empty;
  EXPECT_FALSE(writer.OpenOutput(&empty, path));
  EXPECT_EQ(ReadWholeFile(path), "old") << "a failed open keeps the earlier file";
  EXPECT_FALSE(writer.WriteFrame(empty.Bits(), 0));
  EXPECT_FALSE(writer.CloseOutput());

  const TDIB picture = MakePicture(8, 8, 24, 0);
  const std::string folder = Path("folder.avi");
  fs::create_directory(folder);
  // A directory at the target path must make OpenOutput fail and must stay in place.
  EXPECT_FALSE(writer.OpenOutput(&picture, folder));
  EXPECT_TRUE(fs::is_directory(folder)) << "a folder of that name is never removed";
}

TEST_F(AviVideoTest, ErrorTextOfUnwritablePlaces) {
  const TDIB picture = MakePicture(8, 8, 24, 0);
  std::ofstream(Path("file")) << "x";
  // One path lies under a missing folder and one under a plain file; both must give the same error
  // text.
  for (const std::string& path : {Path("missing/out.avi"), Path("file/out.avi")}) {
    TVideoWriter writer;
    std::string text = "unchanged";
    writer.ErrorText(text);
    EXPECT_EQ(text, "unchanged") << "success has no text";
    EXPECT_FALSE(writer.OpenOutput(&picture, path));
    // WriteFrame after a failed open must fail and leave the open's error text in place.
    EXPECT_FALSE(writer.WriteFrame(picture.Bits(), 0));
    writer.ErrorText(text);
    EXPECT_EQ(text, "Error opening file") << path;
  }
}

TEST_F(AviVideoTest, FrameWriteRules) {
  const TDIB picture = MakePicture(8, 8, 24, 0);
  TVideoWriter writer;
  ASSERT_TRUE(writer.OpenOutput(&picture, Path("rules.avi")));
  EXPECT_TRUE(writer.WriteFrame(picture.Bits(), 0));
  EXPECT_TRUE(writer.WriteFrame(picture.Bits(), 1));
  std::string text;
  // Indices must increase; a repeat is refused with "Bad parameter" but the file stays open. A
  // null frame is refused too, so frames 0, 1 and 2 end up written.
  EXPECT_FALSE(writer.WriteFrame(picture.Bits(), 1)) << "a frame index cannot repeat";
  writer.ErrorText(text);
  EXPECT_EQ(text, "Bad parameter");
  EXPECT_FALSE(writer.WriteFrame(nullptr, 2));
  EXPECT_TRUE(writer.WriteFrame(picture.Bits(), 2)) << "a refused frame does not end the file";
  EXPECT_TRUE(writer.CloseOutput());
  // A second close fails because the output is already finished.
  EXPECT_FALSE(writer.CloseOutput());
  EXPECT_EQ(ReadAll(Path("rules.avi")).size(), 3u);
}

// A disk that fills up: the file size limit makes every write past it fail with EFBIG, and the
// text says the system's reason.
TEST_F(AviVideoTest, FullDiskIsErrorWritingFile) {
  const std::string path = Path("full.avi");
  // The limit is set in a forked child so that it does not touch the test process; its exit code,
  // 0 on success, carries the result back.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Ignoring SIGXFSZ makes a write past the limit return EFBIG instead of killing the child.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const TDIB picture = MakePicture(64, 48, 24, 0);
    TVideoWriter writer;
    if (!writer.OpenOutput(&picture, path)) ::_exit(2);
    // A 64 x 48 24-bit frame is 192 * 48 = 9216 bytes, so about seven fit in 64 KiB and the loop
    // must stop well before 100.
    int i = 0;
    while (i < 100 && writer.WriteFrame(picture.Bits(), i)) ++i;
    std::string text;
    writer.ErrorText(text);
    const bool closed = writer.CloseOutput();
    // The writer's text must name the system's reason and the close must fail too; _exit leaves
    // without running the test framework's handlers in the child.
    const std::string reason = std::string("Error writing file: ") + std::strerror(EFBIG);
    ::_exit(i < 100 && text == reason && !closed ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The files of the test folder, by name.
std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  // Sorted because directory_iterator gives no set order.
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A write that fails anywhere (no room for the header, the disk full after some frames) keeps
// the earlier file as it was and leaves no partial file beside it. The file size limit stands
// for the full disk: every write past it fails with EFBIG.
TEST_F(AviVideoTest, FailedWriteKeepsTheEarlierFile) {
  const std::string path = Path("kept.avi");
  // Room 0 leaves no byte even for the header, while 64 KiB lets several 9216-byte frames through
  // before the failure.
  for (const rlim_t room : {rlim_t{0}, rlim_t{300}, rlim_t{64 * 1024}}) {
    SCOPED_TRACE(room);
    // Each pass puts the earlier content back, so a previous pass cannot hide a failure.
    std::ofstream(path, std::ios::trunc) << "earlier";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{};
      limit.rlim_cur = limit.rlim_max = room;
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const TDIB picture = MakePicture(64, 48, 24, 0);
      TVideoWriter writer;
      bool ok = writer.OpenOutput(&picture, path);
      for (int i = 0; ok && i < 100; ++i) ok = writer.WriteFrame(picture.Bits(), i);
      // The close runs even after a failed write; the child exits 0 only when some step failed.
      ok = writer.CloseOutput() && ok;
      ::_exit(ok ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write must fail";
    EXPECT_EQ(ReadWholeFile(path), "earlier");
    // Only kept.avi may remain: no temporary or partial file beside it.
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"kept.avi"});
  }
}

// Until CloseOutput finishes it, the new file is not in place; dropped, it leaves nothing.
TEST_F(AviVideoTest, OnlyAFinishedFileReplacesTheEarlierOne) {
  const std::string path = Path("out.avi");
  std::ofstream(path) << "earlier";
  // Owner read-write plus group read lets the end of the test see whether the replacement keeps
  // these permissions.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const TDIB picture = MakePicture(16, 8, 24, 0);
  // The first pass drops the output with DiscardOutput; the second leaves it to the writer's
  // destructor at the end of the iteration.
  for (bool byDestructor : {false, true}) {
    TVideoWriter writer;
    ASSERT_TRUE(writer.OpenOutput(&picture, path));
    ASSERT_TRUE(writer.WriteFrame(picture.Bits(), 0));
    EXPECT_EQ(ReadWholeFile(path), "earlier") << "not replaced while it is written";
    if (!byDestructor) writer.DiscardOutput();
    EXPECT_FALSE(!byDestructor && writer.OutputOpen());
  }
  EXPECT_EQ(ReadWholeFile(path), "earlier");
  EXPECT_EQ(Entries(dir_), std::vector<std::string>{"out.avi"});
  // Only a finished write, closed by CloseOutput, replaces the file.
  ASSERT_TRUE(WriteFile(path, 16, 8, 24, 2));
  EXPECT_EQ(ReadAll(path).size(), 2u);
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
      << "the replaced file keeps its permissions";
  EXPECT_EQ(Entries(dir_), std::vector<std::string>{"out.avi"});
}

TEST_F(AviVideoTest, ZeroFrameRateBecomesOne) {
  TVideoWriter writer;
  // A rate of 0 must be stored as 1 over 1, checked through dwScale and dwRate.
  writer.SetFrameRate(0);
  const TDIB picture = MakePicture(8, 8, 24, 0);
  ASSERT_TRUE(writer.OpenOutput(&picture, Path("slow.avi")));
  ASSERT_TRUE(writer.WriteFrame(picture.Bits(), 0));
  ASSERT_TRUE(writer.CloseOutput());
  const TRiffFile riff = ReadRiff(Path("slow.avi"));
  ASSERT_NE(riff.Find("strh"), nullptr);
  EXPECT_EQ(riff.U32(riff.Find("strh")->offset + 20), 1u);
  EXPECT_EQ(riff.U32(riff.Find("strh")->offset + 24), 1u);
}

}  // namespace
