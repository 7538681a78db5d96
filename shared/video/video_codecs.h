#pragma once
// The encoders the AVI writer offers, by the four-character code kept in "fccHandler", and how
// the compression options map onto each encoder's settings. Window-free.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/video_files.h"
#include "shared/video/compress_options.h"

enum class TCodecKind { kLossless, kLossy };

struct TVideoCodec {
  std::uint32_t fourcc;     // our code and the AVI stream's handler
  const char* encoder;      // FFmpeg encoder name
  const char* shortName;    // up to 16 characters
  const char* description;  // up to 128 characters
  TCodecKind kind;
  bool interFrames;  // has a key-frame interval worth choosing
  bool evenSize;     // needs an even width and height (4:2:0 chroma)
  bool hasPreset;    // has an encoder speed preset kept in the parameter block
};

// Every codec we know, available here or not.
const std::vector<TVideoCodec>& KnownCodecs();
// The codec of that code when its encoder exists in this FFmpeg build; nullptr otherwise
// (0, unknown codes and missing encoders alike mean uncompressed frames).
const TVideoCodec* FindAvailableCodec(std::uint32_t fourcc);
// The available codecs that accept a picture of that size (any size when width is 0).
std::vector<const TVideoCodec*> AvailableCodecs(int width = 0, int height = 0);
bool CodecAcceptsSize(const TVideoCodec& codec, int width, int height);

// The codec a container other than AVI always uses (H.264, VP9, FFV1, GIF), whatever the options
// "fccHandler" says; nullptr for AVI (the options choose) and when this FFmpeg lacks the encoder.
const TVideoCodec* ContainerCodec(TVideoContainer container);

// Why a picture of width x height cannot be written to a video of that name's type, in the
// user's terms through `localize` (kOutputSizeText); "" when it can. AVI takes every size (a codec
// that cannot falls back to uncompressed frames); an odd size is no problem either: a 4:2:0 codec
// drops the odd last column or row.
std::string OutputSizeProblem(const std::string& fileName, int width, int height,
                              const std::function<std::string(const std::string&)>& localize);
inline constexpr char kOutputSizeText[] = "%s video needs a width and height of %1 to %2 pixels";

// "UNCOMPRESSED", or short name, line feed, carriage return and description.
std::string CodecDisplayName(std::uint32_t fourcc);

// Speed presets of the encoders that have one; index 0 is the encoder's default.
const std::vector<std::string>& EncoderPresets();

// The parameter block: our encoder's private settings ("DWEP", version, code, preset). A block
// that does not belong to the codec gives the defaults.
std::vector<std::uint8_t> MakeCodecParms(std::uint32_t fourcc, int preset);
int PresetFromParms(const std::vector<std::uint8_t>& parms, std::uint32_t fourcc);
// The format block: the 40-byte bitmap information header of the compressed output.
std::vector<std::uint8_t> MakeCodecFormat(std::uint32_t fourcc, int width, int height);

// The quality in percent that a dwQuality of 0 ("default") stands for: what the compression
// dialog shows then and what every lossy encoder gets, rather than the encoder's own default,
// which may be a low bit rate that leaves visible blocks.
constexpr int kDefaultQualityPercent = 75;
// The default for depth masks, where a grey level is a depth: measured on models with thin parts
// (legs, rods, the edges of a wire cube) at 160 x 120 and 320 x 240, turning, every frame keeps
// at least 38 dB PSNR against lossless in MJPG, H.264 and MPEG-4 at 90 (worst 39.6 dB, a wire cube
// at 160 x 120 in MJPG); 85 gave 36.3 dB there and 75 gave 32.9 dB.
constexpr int kDefaultMaskQualityPercent = 90;
// The quality in percent (1..100) that a dwQuality (0..10000) asks for; `defaultPercent` for 0.
int QualityPercent(std::int32_t dwQuality, int defaultPercent = kDefaultQualityPercent);

// What the options ask of an encoder, in its own units.
struct TEncoderSettings {
  int gopSize = 0;           // 0: encoder default
  std::int64_t bitRate = 0;  // bits per second, 0: quality-driven
  int qscale = 0;            // 1..31 for the MPEG-style lossy encoders, 0: not used
  int crf = -1;              // H.264 / VP9 constant rate factor, -1: not used
  std::string preset;        // empty: default
};
TEncoderSettings MapCompressOptions(const TVideoCodec& codec, const TCompressOptions& options);
