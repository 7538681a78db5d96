// Every picture reader must decode or throw TFileError on any input, within the limits of the
// run (libFuzzer's -rss_limit_mb and -timeout turn a size bomb or a hang into a failure). The
// first byte picks the reader, so one corpus serves all of them.
#include <cstddef>
#include <cstdint>

#include "fuzz_file.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/gif.h"
#include "platform/jpeg.h"
#include "platform/picture_file.h"
#include "platform/png.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t* rest = data + 1;
  const std::size_t n = size - 1;
  try {
    switch (data[0] % 8) {
      case 0:
        ReadJpegFromMemory(rest, n, "fuzz.jpg");
        break;
      case 1:
        ReadJpegFromMemory(rest, n, "fuzz.jpg", true);
        break;
      case 2:
        ReadPngFromMemory(rest, n, "fuzz.png");
        break;
      case 3:
        ReadGifFromMemory(rest, n, "fuzz.gif");
        break;
      case 4:
        ReadBmpFromMemory(rest, n, "fuzz.bmp");
        break;
      case 5:  // the way of files: kind, size and format from the first bytes
        ReadPicture(TFuzzFile(rest, n).Path());
        break;
      case 6:
        ReadPicture(TFuzzFile(rest, n).Path(), true);
        break;
      default:
        ReadPngDeepGrey(TFuzzFile(rest, n).Path());
        break;
    }
  } catch (const TFileError&) {
  }
  return 0;
}
