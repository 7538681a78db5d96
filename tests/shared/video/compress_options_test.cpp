/*
 * Tests how compression options are stored and how they reach the encoder. ReadCodecState and
 * WriteCodecState handle the binary codec-state file, and LoadCompressOptions and
 * SaveCompressOptions handle the "Video" keys of the settings file together with that state file.
 * MapCompressOptions, QualityPercent and PresetFromParms turn the stored values into encoder
 * settings. Le32 and Cat build the binary files byte by byte in the layout the reader takes: a
 * 32-bit little-endian count, that many format bytes, a second count and that many parameter
 * bytes. TIniFile::FromText supplies hostile settings text without a file.
 */
#include "shared/video/compress_options.h"

#include <gtest/gtest.h>

#include <fstream>

#include "avi_test_util.h"
#include "platform/ini_file.h"
#include "shared/video/avi_video.h"
#include "shared/video/video_codecs.h"

using namespace avitest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian bytes of v: -1 gives ff ff ff ff, 3 gives 03 00 00 00.
Bytes Le32(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
          static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class CodecStateTest : public TempDirTest {
 protected:
  // Always the same file name, so each case replaces the previous content.
  void Write(const Bytes& bytes) {
    std::ofstream(Path("comprd1.dat"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
};

// As the cases expect, a bad format part or any negative count gives two empty blocks. A good
// format block followed by a missing or short parameter part keeps the format and leaves the
// parameters empty, and bytes after the parameters are ignored.
TEST_F(CodecStateTest, ReadRules) {
  const Bytes fmt = {1, 2, 3}, parms = {9, 8, 7, 6, 5};
  struct Case {
    const char* name;
    Bytes file;
    TCodecBlocks expected;
  } cases[] = {
      {"empty file", {}, {}},
      {"three bytes", {3, 0, 0}, {}},
      {"count 0 only: no parameter count", Le32(0), {}},
      {"both empty", Cat({Le32(0), Le32(0)}), {}},
      {"both blocks", Cat({Le32(3), fmt, Le32(5), parms}), {fmt, parms}},
      {"parameters only", Cat({Le32(0), Le32(5), parms}), {{}, parms}},
      {"short format block", Cat({Le32(4), fmt}), {}},
      {"missing parameter count", Cat({Le32(3), fmt}), {fmt, {}}},
      {"short parameter count", Cat({Le32(3), fmt, {5, 0}}), {fmt, {}}},
      {"short parameter block", Cat({Le32(3), fmt, Le32(6), parms}), {fmt, {}}},
      {"huge format count", Cat({Le32(0x7fffffff), fmt}), {}},
      {"negative format count", Cat({Le32(-3), fmt}), {}},
      {"negative parameter count", Cat({Le32(3), fmt, Le32(-1), parms}), {}},
      {"trailing bytes ignored", Cat({Le32(3), fmt, Le32(5), parms, {1, 2}}), {fmt, parms}},
  };
  for (const Case& c : cases) {
    Write(c.file);
    EXPECT_EQ(ReadCodecState(Path("comprd1.dat")), c.expected) << c.name;
  }
  // A missing file and a folder both read as two empty blocks.
  EXPECT_EQ(ReadCodecState(Path("missing.dat")), TCodecBlocks{});
  EXPECT_EQ(ReadCodecState(dir_.string()), TCodecBlocks{}) << "a folder reads as nothing";
}

TEST_F(CodecStateTest, WriteLayout) {
  ASSERT_TRUE(WriteCodecState(Path("comprd2.dat"), {{1, 2, 3}, {4}}));
  std::ifstream in(Path("comprd2.dat"), std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The writer stores the same layout the reader takes: count, bytes, count, bytes.
  EXPECT_EQ(bytes, Cat({Le32(3), {1, 2, 3}, Le32(1), {4}}));
  // A path under a folder that does not exist makes the write fail.
  EXPECT_FALSE(WriteCodecState(Path("missing/comprd2.dat"), {}));
}

// What the dialog saves at destruction is what the next dialog loads at creation.
TEST_F(CodecStateTest, OptionsSurviveARestart) {
  TCompressOptions saved;
  saved.fccHandler = MakeFourCC('F', 'F', 'V', '1');
  saved.dwKeyFrameEvery = 15;
  saved.dwQuality = 7500;
  saved.dwBytesPerSecond = 300000;
  saved.dwFlags = kCompressKeyFrames | kCompressDataRate;
  saved.dwInterleaveEvery = 2;
  saved.format = MakeCodecFormat(saved.fccHandler, 64, 48);
  saved.parms = MakeCodecParms(saved.fccHandler, 0);
  {
    // The inner scope ends the first TIniFile before the second opens the same path.
    TIniFile ini(Path("Dotweave.cfg"));
    SaveCompressOptions(ini, Path("comprd1.dat"), saved);
  }
  TIniFile ini(Path("Dotweave.cfg"));
  EXPECT_EQ(LoadCompressOptions(ini, Path("comprd1.dat")), saved);
  // fccHandler is stored as a signed decimal integer, not as four characters.
  EXPECT_EQ(ini.ReadString("Video", "fccHandler", ""), "827737670") << "signed decimal";

  // Without the codec-state file the options come from the six keys alone.
  std::filesystem::remove(Path("comprd1.dat"));
  // The six keys alone give back the codec and the quality but leave format and parms empty.
  const TCompressOptions keysOnly = LoadCompressOptions(ini, Path("comprd1.dat"));
  EXPECT_EQ(keysOnly.fccHandler, saved.fccHandler);
  EXPECT_EQ(keysOnly.dwQuality, 7500);
  EXPECT_TRUE(keysOnly.format.empty() && keysOnly.parms.empty());
}

// The value of the options' field that the key of that name holds.
std::int64_t FieldOf(const TCompressOptions& o, const std::string& key) {
  // Any key not matched falls through to dwInterleaveEvery.
  if (key == "fccHandler") return o.fccHandler;
  if (key == "dwKeyFrameEvery") return o.dwKeyFrameEvery;
  if (key == "dwQuality") return o.dwQuality;
  if (key == "dwBytesPerSecond") return o.dwBytesPerSecond;
  if (key == "dwFlags") return o.dwFlags;
  return o.dwInterleaveEvery;
}

// Hand-edited or damaged "Video" sections: every value comes back within what the compression
// dialog's controls allow, and a writer with those options still writes a readable file.
TEST_F(CodecStateTest, HostileVideoSectionsAreHeldWithinTheControls) {
  // Values past range are clamped to the control's limit (10000 for quality, 9999 for key frames
  // and interleave, 2000000 * 1024 bytes a second) and negatives go to 0. Text that is not a whole
  // number within 32 bits reads as the default 0, and "0x106" keeps its four flag bits.
  const struct {
    const char* key;
    const char* text;
    std::int64_t expected;
  } cases[] = {
      {"dwQuality", "-5", 0},
      {"dwQuality", "20000", 10000},
      {"dwQuality", "2147483647", 10000},
      {"dwQuality", "0x7FFFFFFF", 10000},
      {"dwQuality", "0x1FFFFFFFF", 0},  // past 32 bits: not a number, the default
      {"dwQuality", "99999999999999999999", 0},
      {"dwQuality", "75abc", 0},
      {"dwQuality", "\x01\xff\xfe", 0},
      {"dwKeyFrameEvery", "-1", 0},
      {"dwKeyFrameEvery", "2147483647", 9999},
      {"dwKeyFrameEvery", "0x80000000", 0},
      {"dwBytesPerSecond", "-2147483648", 0},
      {"dwBytesPerSecond", "2147483647", 2000000 * 1024},
      {"dwFlags", "-1", 0},
      {"dwFlags", "0x106",
       kCompressInterleave | kCompressDataRate | kCompressKeyFrames | kCompressValid},
      {"dwInterleaveEvery", "-7", 0},
      {"dwInterleaveEvery", "1000000", 9999},
      {"fccHandler", "0x1FFFFFFFF", 0},
      {"fccHandler", "garbage", 0},
      {"fccHandler", "-1", 0xFFFFFFFF},  // a code of a codec not here: kept, written uncompressed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.text);
    // Each case is a one-key section; every other field keeps its default and is not checked.
    const TIniFile ini = TIniFile::FromText(std::string("[Video]\n") + c.key + "=" + c.text + "\n");
    const std::int64_t got = FieldOf(LoadCompressOptions(ini, Path("none.dat")), c.key);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(CodecStateTest, WriterTakesTheWorstOptionsAFileCanHold) {
  // Every key is at an extreme; the writer must still open, take three frames, close, and read the
  // last frame back.
  const TIniFile ini = TIniFile::FromText(
      "[Video]\nfccHandler=1196444237\ndwKeyFrameEvery=-2147483648\ndwQuality=2147483647\n"
      "dwBytesPerSecond=2147483647\ndwFlags=-1\ndwInterleaveEvery=-1\n");
  TVideoWriter writer;
  writer.SetCompressOptions(LoadCompressOptions(ini, Path("none.dat")));  // MJPG, data rate on
  const TDIB picture = MakePicture(32, 24, 24, 0);
  ASSERT_TRUE(writer.OpenOutput(&picture, Path("worst.avi")));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(writer.WriteFrame(picture.Bits(), i));
  ASSERT_TRUE(writer.CloseOutput());
  ASSERT_TRUE(writer.OpenInput(Path("worst.avi")));
  EXPECT_EQ(writer.InputLength(), 3);
  TDIB frame;
  EXPECT_TRUE(writer.ReadFrame(2, frame));
}

TEST_F(CodecStateTest, MissingSettingsGiveDefaults) {
  TIniFile ini(Path("none.cfg"));
  // A settings file that does not exist, together with no state file, gives default-constructed
  // options.
  EXPECT_EQ(LoadCompressOptions(ini, Path("none.dat")), TCompressOptions{});
}

TEST(CodecOptions, QualityKeyFramesAndDataRate) {
  const TVideoCodec* h264 = nullptr;
  // Looks up the H.264 entry of the codec table; the test needs it listed, not built in.
  for (const TVideoCodec& c : KnownCodecs())
    if (c.fourcc == MakeFourCC('H', '2', '6', '4')) h264 = &c;
  ASSERT_NE(h264, nullptr);
  TCompressOptions o;
  o.dwQuality = 10000;
  o.dwKeyFrameEvery = 10;
  // Quality 10000 maps to qscale 1 and crf 0, and dwKeyFrameEvery is ignored while its flag is
  // unset.
  TEncoderSettings s = MapCompressOptions(*h264, o);
  EXPECT_EQ(s.gopSize, 0) << "key frames only when their flag is set";
  EXPECT_EQ(s.qscale, 1);
  EXPECT_EQ(s.crf, 0);
  o.dwFlags = kCompressKeyFrames | kCompressDataRate;
  o.dwBytesPerSecond = 1000;
  s = MapCompressOptions(*h264, o);
  EXPECT_EQ(s.gopSize, 10);
  // 1000 bytes a second become 8000 bits a second.
  EXPECT_EQ(s.bitRate, 8000);
  EXPECT_EQ(s.crf, -1) << "a data rate replaces the quality";
  o.dwFlags = 0;
  o.dwQuality = 0;
  s = MapCompressOptions(*h264, o);
  // The dialog's starting quality, in the hundredths that dwQuality stores.
  o.dwQuality = kDefaultQualityPercent * 100;
  const TEncoderSettings byDefault = MapCompressOptions(*h264, o);
  EXPECT_EQ(s.crf, byDefault.crf) << "quality 0 is the dialog's default, not the encoder's";
  EXPECT_EQ(s.qscale, byDefault.qscale);
}

TEST(CodecOptions, QualityPercentOfTheStoredValue) {
  const struct {
    std::int32_t dwQuality;
    int percent;
  } cases[] = {{0, kDefaultQualityPercent},
               {50, kDefaultQualityPercent},
               {100, 1},
               {7500, 75},
               {10000, 100},
               {20000, 100},
               {-300, kDefaultQualityPercent}};
  // 7500 gives 75 and 100 gives 1; 0, 50 and negative values give the default, and values past
  // 10000 stay at 100.
  for (const auto& c : cases) EXPECT_EQ(QualityPercent(c.dwQuality), c.percent) << c.dwQuality;
}

TEST(CodecOptions, ParameterBlockBelongsToItsCodec) {
  const std::uint32_t h264 = MakeFourCC('H', '2', '6', '4');
  // A block made for H264 with preset 3 reads back 3 only under that code; another code, a
  // three-byte block or preset 99 all read as 0.
  EXPECT_EQ(PresetFromParms(MakeCodecParms(h264, 3), h264), 3);
  EXPECT_EQ(PresetFromParms(MakeCodecParms(h264, 3), MakeFourCC('X', '2', '6', '4')), 0);
  EXPECT_EQ(PresetFromParms({1, 2, 3}, h264), 0);
  EXPECT_EQ(PresetFromParms(MakeCodecParms(h264, 99), h264), 0);
}

}  // namespace
