// The video reader must read or refuse any file (any container, pixel format and declared size):
// the bytes go to a temporary file, opened as the programs open it, whole and as a preview, and
// its first frames are read. Seeds: fuzz/make_video_seeds.sh.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/errors.h"
#include "shared/video/avi_streams.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

std::string TempFile() {
  char name[] = "/tmp/dw_video_fuzz_XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  av_log_set_level(AV_LOG_QUIET);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = TempFile();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  for (const TVideoReadMode mode : {TVideoReadMode::kFirstFrame, TVideoReadMode::kAllFrames}) {
    try {
      const std::unique_ptr<TAviInput> in = TAviInput::Open(path, mode);
      TDIB frame;
      for (std::int64_t i = 0; i < std::min<std::int64_t>(in->Length(), 3); ++i)
        in->Read(in->Start() + i, frame);
      in->Read(in->Start(), frame);  // back to the start: seeks or reopens
    } catch (const TFileError&) {
    }
  }
  return 0;
}
