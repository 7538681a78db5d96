// The module's side: FFmpeg behind TVideoModule. Built into dwvideo.so only.
#include "shared/video/avi_streams.h"
#include "shared/video/video_module.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace {

class TFfmpegModule final : public TVideoModule {
 public:
  // Our own messages say what failed, in one line; the demuxers' would add more.
  TFfmpegModule() { av_log_set_level(AV_LOG_QUIET); }
  std::unique_ptr<TAviOutputStream> CreateOutput(const TDIB& picture, const std::string& fileName,
                                                 int framesPerSecond,
                                                 const TCompressOptions& options,
                                                 std::int32_t& code) override {
    return TAviOutput::Create(picture, fileName, framesPerSecond, options, code);
  }
  std::unique_ptr<TAviInputStream> OpenInput(const std::string& fileName,
                                             TVideoReadMode mode) override {
    return TAviInput::Open(fileName, mode);
  }
  bool EncoderExists(const char* encoderName) override {
    return avcodec_find_encoder_by_name(encoderName) != nullptr;
  }
};

}  // namespace

// Inside the module the codec table asks FFmpeg directly.
bool EncoderExists(const char* encoderName) {
  return avcodec_find_encoder_by_name(encoderName) != nullptr;
}

extern "C" __attribute__((visibility("default"))) TVideoModule* DwVideoModule() {
  static TFfmpegModule module;
  return &module;
}
