/*
 * Turns the compression options kept for the AVI writer into concrete FFmpeg encoders and their
 * settings. A fixed table of known codecs is filtered through EncoderExists, which asks the loaded
 * video module, so what is offered depends on the FFmpeg build at run time; ContainerCodec chooses
 * the fixed codec of a non-AVI container the same way. The parameter and format blocks are built
 * and parsed here as little-endian 32-bit words. MapCompressOptions reads the preset back from the
 * parameter block, then turns dwFlags, dwKeyFrameEvery, dwBytesPerSecond and dwQuality into a GOP
 * size, a bit rate, or a qscale and CRF.
 */
#include "shared/video/video_codecs.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/dib.h"
#include "shared/video/video_module.h"

namespace {

// The parameter block is four little-endian words (magic, version, code, preset), which makes
// kParmsSize 16 bytes; PresetFromParms ignores a shorter block or one whose magic, version or code
// differs.
constexpr std::uint32_t kParmsMagic = MakeFourCC('D', 'W', 'E', 'P');
constexpr std::uint32_t kParmsVersion = 1;
constexpr std::size_t kParmsSize = 16;

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 255));
}

// Reads bytes at..at+3 unchecked, so the caller must first make sure the vector is long enough, as
// PresetFromParms does with kParmsSize.
std::uint32_t GetU32(const std::vector<std::uint8_t>& in, std::size_t at) {
  return std::uint32_t{in[at]} | (std::uint32_t{in[at + 1]} << 8) |
         (std::uint32_t{in[at + 2]} << 16) | (std::uint32_t{in[at + 3]} << 24);
}

}  // namespace

const std::vector<TVideoCodec>& KnownCodecs() {
  using K = TCodecKind;
  // Built once on first call and never changed, so the pointers that FindAvailableCodec and
  // AvailableCodecs return into it stay valid. The trailing flags are interFrames, evenSize and
  // hasPreset: lossless H.264 RGB takes odd sizes, while H.264 and MPEG-4 need even ones.
  static const std::vector<TVideoCodec> codecs = {
      {MakeFourCC('F', 'F', 'V', '1'), "ffv1", "FFV1", "FFV1 lossless video codec", K::kLossless,
       false, false, false},
      {MakeFourCC('H', 'F', 'Y', 'U'), "huffyuv", "HuffYUV", "HuffYUV lossless video codec",
       K::kLossless, false, false, false},
      {MakeFourCC('U', 'L', 'R', 'G'), "utvideo", "UT Video", "UT Video lossless codec (RGB)",
       K::kLossless, false, false, false},
      {MakeFourCC('X', '2', '6', '4'), "libx264rgb", "H.264 RGB", "H.264 lossless RGB (x264, qp 0)",
       K::kLossless, true, false, true},
      {MakeFourCC('M', 'J', 'P', 'G'), "mjpeg", "Motion JPEG", "Motion JPEG video codec", K::kLossy,
       false, false, false},
      {MakeFourCC('H', '2', '6', '4'), "libx264", "H.264", "H.264 / AVC video codec (x264)",
       K::kLossy, true, true, true},
      {MakeFourCC('F', 'M', 'P', '4'), "mpeg4", "MPEG-4", "MPEG-4 Part 2 video codec", K::kLossy,
       true, true, false},
  };
  return codecs;
}

const TVideoCodec* FindAvailableCodec(std::uint32_t fourcc) {
  if (fourcc == 0) return nullptr;
  for (const TVideoCodec& codec : KnownCodecs()) {
    if (codec.fourcc != fourcc) continue;
    // The first entry with the code decides: a known code whose encoder is missing gives nullptr
    // at once. EncoderExists also gives false when the module cannot be loaded.
    return EncoderExists(codec.encoder) ? &codec : nullptr;
  }
  return nullptr;
}

namespace {
// Unlike FindAvailableCodec, this does not check the encoder; ContainerCodec checks it once at the
// end, for table entries and local ones alike.
const TVideoCodec* Known(std::uint32_t fourcc) {
  for (const TVideoCodec& codec : KnownCodecs())
    if (codec.fourcc == fourcc) return &codec;
  return nullptr;
}
}  // namespace

const TVideoCodec* ContainerCodec(TVideoContainer container) {
  using K = TCodecKind;
  // VP9 and GIF are kept out of KnownCodecs, so they are never listed by AvailableCodecs and never
  // chosen through fccHandler; only a container reaches them.
  static const TVideoCodec vp9 = {MakeFourCC('V', 'P', '9', '0'), "libvpx-vp9", "VP9",
                                  "VP9 video codec (libvpx)", K::kLossy, true, false, false};
  static const TVideoCodec gif = {MakeFourCC('G', 'I', 'F', ' '), "gif", "GIF",
                                  "GIF, one palette, looping", K::kLossless, false, false, false};
  const TVideoCodec* codec = nullptr;
  switch (container) {
    case TVideoContainer::Mp4:
      codec = Known(MakeFourCC('H', '2', '6', '4'));  // 4:2:0, which every player takes
      break;
    case TVideoContainer::WebM:
      codec = &vp9;
      break;
    case TVideoContainer::Mkv:
      codec = Known(MakeFourCC('F', 'F', 'V', '1'));
      break;
    case TVideoContainer::Gif:
      codec = &gif;
      break;
    // AVI and any other container fall here: the options choose the codec.
    default:
      return nullptr;
  }
  return codec && EncoderExists(codec->encoder) ? codec : nullptr;
}

// Every codec rejects a side of zero or less; an evenSize codec also needs both sides even, so 121
// x 100 is refused by H.264 but accepted by FFV1.
bool CodecAcceptsSize(const TVideoCodec& codec, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  return !codec.evenSize || (width % 2 == 0 && height % 2 == 0);
}

std::vector<const TVideoCodec*> AvailableCodecs(int width, int height) {
  std::vector<const TVideoCodec*> list;
  for (const TVideoCodec& codec : KnownCodecs()) {
    if (!FindAvailableCodec(codec.fourcc)) continue;
    // A width of 0 skips the size check and lists every available codec; a positive width with a
    // height of 0 is refused by CodecAcceptsSize.
    if (width > 0 && !CodecAcceptsSize(codec, width, height)) continue;
    list.push_back(&codec);
  }
  return list;
}

std::string OutputSizeProblem(const std::string& fileName, int width, int height,
                              const std::function<std::string(const std::string&)>& localize) {
  // The sides each container's codec takes, measured on this FFmpeg: x264 and libvpx stop at
  // 16384; H.264 keeps at least 2 after the odd column or row is dropped.
  int low = 1, high = kMaxPictureSide;
  // For MP4 the sides are rounded down to even before the check: 3 x 3 becomes 2 x 2 and passes,
  // while 1 x 5 becomes 0 x 4 and fails the low limit of 2. Other containers keep 1 to
  // kMaxPictureSide.
  switch (VideoContainerOfName(fileName)) {
    case TVideoContainer::Mp4:
      low = 2, high = 16384;
      width &= ~1, height &= ~1;  // what is left after the odd column and row
      break;
    case TVideoContainer::WebM:
      high = 16384;
      break;
    default:
      break;
  }
  if (width >= low && height >= low && width <= high && height <= high) return "";
  std::string text = VideoTypeText(fileName, kOutputSizeText, kOutputSizeText, localize);
  // Only the first "%1" and "%2" are replaced with the limits; for WebM they become 1 and 16384.
  for (const auto& [mark, value] : {std::pair{"%1", low}, std::pair{"%2", high}})
    if (const std::size_t at = text.find(mark); at != std::string::npos)
      text.replace(at, 2, std::to_string(value));
  return text;
}

std::string CodecDisplayName(std::uint32_t fourcc) {
  const TVideoCodec* codec = FindAvailableCodec(fourcc);
  // Code 0, an unknown code and a missing encoder all show the same text.
  if (!codec) return "UNCOMPRESSED";
  return std::string(codec->shortName) + "\n\r" + codec->description;
}

const std::vector<std::string>& EncoderPresets() {
  static const std::vector<std::string> presets = {
      "", "ultrafast", "superfast", "veryfast", "faster", "fast", "medium", "slow", "slower"};
  return presets;
}

std::vector<std::uint8_t> MakeCodecParms(std::uint32_t fourcc, int preset) {
  std::vector<std::uint8_t> parms;
  PutU32(parms, kParmsMagic);
  PutU32(parms, kParmsVersion);
  PutU32(parms, fourcc);
  // A negative preset is stored as 0, the encoder default; one past the list is stored as given
  // and read back as 0.
  PutU32(parms, static_cast<std::uint32_t>(std::max(preset, 0)));
  return parms;
}

int PresetFromParms(const std::vector<std::uint8_t>& parms, std::uint32_t fourcc) {
  if (parms.size() < kParmsSize || GetU32(parms, 0) != kParmsMagic ||
      GetU32(parms, 4) != kParmsVersion || GetU32(parms, 8) != fourcc)
    return 0;
  const std::uint32_t preset = GetU32(parms, 12);
  // An index beyond the list falls back to 0, which keeps the lookup in MapCompressOptions in
  // bounds.
  return preset < EncoderPresets().size() ? static_cast<int>(preset) : 0;
}

std::vector<std::uint8_t> MakeCodecFormat(std::uint32_t fourcc, int width, int height) {
  std::vector<std::uint8_t> format;
  // Ten words make the 40 bytes that the first word states; the fourth word puts 1 plane in its
  // low half and 24 bits in its high half, and the last five words are zero.
  PutU32(format, 40);
  PutU32(format, static_cast<std::uint32_t>(width));
  PutU32(format, static_cast<std::uint32_t>(height));
  PutU32(format, 1u | (24u << 16));  // planes, bit count
  PutU32(format, fourcc);
  for (int i = 0; i < 5; ++i) PutU32(format, 0);
  return format;
}

TEncoderSettings MapCompressOptions(const TVideoCodec& codec, const TCompressOptions& options) {
  TEncoderSettings s;
  // gopSize stays 0 unless the codec has inter frames, the key-frame flag is set and the interval
  // is positive.
  if (codec.interFrames && (options.dwFlags & kCompressKeyFrames) && options.dwKeyFrameEvery > 0)
    s.gopSize = options.dwKeyFrameEvery;
  if (codec.hasPreset) s.preset = EncoderPresets()[PresetFromParms(options.parms, codec.fourcc)];
  // Lossless codecs get only the GOP size and the preset; the data rate and quality are ignored
  // for them.
  if (codec.kind != TCodecKind::kLossy) return s;
  if ((options.dwFlags & kCompressDataRate) && options.dwBytesPerSecond > 0) {
    // Widened to 64 bits: the largest allowed rate, 2000000 * 1024 bytes per second, times 8 does
    // not fit in 32 bits.
    s.bitRate = std::int64_t{options.dwBytesPerSecond} * 8;
    return s;  // a data rate overrides the quality
  }
  // Both qscale and crf are filled. Example: dwQuality 0 gives 75 percent, so qscale = lround(8.5)
  // = 9, crf = lround(12.75) = 13 for x264 and lround(15.75) = 16 for VP9; at 100 percent qscale
  // is 1 and crf is 0.
  const int q = QualityPercent(options.dwQuality);
  s.qscale = static_cast<int>(std::lround(31.0 - 30.0 * q / 100.0));
  const int crfMax = std::string(codec.encoder) == "libvpx-vp9" ? 63 : 51;
  s.crf = static_cast<int>(std::lround(crfMax * (100 - q) / 100.0));
  return s;
}

int QualityPercent(std::int32_t dwQuality, int defaultPercent) {
  // Integer division: 10000 gives 100 and 150 gives 1, while 1..99 give 0, which falls back to the
  // default just like 0 does.
  const int percent = std::clamp(dwQuality, 0, 10000) / 100;
  return percent > 0 ? percent : defaultPercent;
}
