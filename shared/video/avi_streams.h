#pragma once
// The FFmpeg side of TVideoWriter, built into the video module: one video file being written, one
// being read. The container follows the output name (AVI, MP4, WebM, MKV, GIF; AVI for others).
// Private to shared/video/.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cstdio>

#include "platform/dib.h"
#include "platform/video_files.h"
#include "shared/video/animation_palette.h"
#include "shared/video/compress_options.h"
#include "shared/video/video_codecs.h"
#include "shared/video/video_module.h"

struct AVFormatContext;
struct AVStream;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct libdeflate_compressor;

class TAviOutput final : public TAviOutputStream {
 public:
  // Creates the file and its stream; nullptr with `code` set on failure. In AVI a codec that
  // cannot be set up for this picture leaves the stream uncompressed; the other containers have
  // their own codec, and fail when it cannot be set up.
  static std::unique_ptr<TAviOutput> Create(const TDIB& picture, const std::string& fileName,
                                            int framesPerSecond, const TCompressOptions& options,
                                            std::int32_t& code);
  ~TAviOutput() override;  // finishes the file if Close was not called
  std::int32_t Write(const std::uint8_t* bits, std::int64_t index) override;
  std::int32_t Close() override;
  std::uint32_t Codec() const override { return codec_ ? codec_->fourcc : 0; }
  int SystemError() const override { return systemError_; }

 private:
  TAviOutput() = default;
  std::int32_t Failed(int err, std::int32_t fallback);
  std::int32_t OpenFile(const std::string& fileName, int fps);
  bool OpenEncoder(const TVideoCodec& codec, const TCompressOptions& options, int fps);
  std::int32_t WriteHeader();
  std::int32_t WriteRaw(const std::uint8_t* bits, std::int64_t index);
  std::int32_t WriteEncoded(const std::uint8_t* bits, std::int64_t index);
  std::int32_t WriteGif(const std::uint8_t* bits, std::int64_t index);
  std::int32_t EncodeGifFrames();
  std::int32_t SendFrame(std::int64_t index);
  std::int32_t Drain();
  std::int32_t Mux(AVPacket* packet);
  const std::uint8_t* TrueColorRows(const std::uint8_t* bits, int& stride);
  void FreeEncoder();

  AVFormatContext* fmt_ = nullptr;
  AVStream* stream_ = nullptr;
  AVCodecContext* enc_ = nullptr;
  SwsContext* sws_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  const TVideoCodec* codec_ = nullptr;
  TVideoContainer container_ = TVideoContainer::Avi;
  bool grey_ = false;  // the frames are depth masks: one grey plane
  // GIF of true-colour frames: the frames wait, deflated, in a temporary file until the palette
  // of all of them is known.
  std::unique_ptr<TAnimationPalette> gifPalette_;
  std::FILE* gifFrames_ = nullptr;
  std::vector<std::int64_t> gifIndices_;
  libdeflate_compressor* gifDeflate_ = nullptr;
  std::vector<std::uint8_t> gifFrame_, gifPacked_;  // one frame as it is and deflated
  TDIB picture_;  // size, depth and colour table of the frames; also a conversion buffer
  std::vector<std::uint8_t> rgb_;
  int rawBits_ = 24;
  int fps_ = 25;
  std::int64_t nextIndex_ = 0;
  bool paletteSent_ = false;
  bool closed_ = true;  // until the header is written
  int systemError_ = 0;  // errno of the last failed write
};

class TAviInput final : public TAviInputStream {
 public:
  // Throws TFileError (file name and reason) when the file cannot be read as a video.
  static std::unique_ptr<TAviInput> Open(const std::string& fileName, TVideoReadMode mode);
  ~TAviInput() override;
  std::int64_t Length() const override { return length_; }
  std::int64_t Start() const override { return start_; }
  bool Read(std::int64_t index, TDIB& target) override;

 private:
  TAviInput() = default;
  const char* Init(const std::string& fileName);  // nullptr, or why the file cannot be read
  bool OpenFormat();
  void CheckDeclaredSize() const;
  bool FrameFits(long long width, long long height);
  std::int64_t CountFrames(bool& cut);
  std::int64_t IndexedFrames(bool& cut);
  std::int64_t EstimatedFrames() const;
  std::int64_t FrameDuration() const;
  bool Seek(std::int64_t index);
  bool ConvertLuma(TDIB& target);
  bool ConvertGrey(TDIB& target);
  static void MakeMask(TDIB& target, int w, int h);
  bool DecodeNext(std::int64_t& number);
  bool Convert(TDIB& target);

  AVFormatContext* fmt_ = nullptr;
  AVStream* stream_ = nullptr;
  AVCodecContext* dec_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* sws_ = nullptr;
  std::vector<TRGBQuad> formatPalette_;  // the stream format's colour table
  std::int64_t length_ = 0;
  std::int64_t start_ = 0;
  std::int64_t next_ = -1;  // number of the frame the decoder gives next; -1: unknown
  bool draining_ = false;
  // Containers other than AVI: frames are numbered in the order they come, taken from the index
  // where the container has one (MP4) or counted once on opening; going back reopens the file,
  // since not every demuxer can seek (GIF cannot).
  bool counted_ = false;
  TVideoReadMode mode_ = TVideoReadMode::kAllFrames;
  std::string fileName_;
};
