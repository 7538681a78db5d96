#include "engine/core/picture_input.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/palette.h"
#include "platform/picture_file.h"

namespace {

// The halftone palette for an 8-bit texture; palettised pictures move to its nearest entries so
// that they keep their colours under the new table.
TDIB ToHalftone(TDIB picture) {
  const TColorTable halftone = HalftonePalette();
  if (picture.BitCount() > 8) {
    picture.SetColorTable(halftone);
    return picture;
  }
  std::uint8_t map[256];
  for (int e = 0; e < 256; ++e) {
    const TRGBQuad& q = picture.ColorTable()[e];
    map[e] =
        static_cast<std::uint8_t>(NearestPaletteIndex(halftone, q.rgbRed, q.rgbGreen, q.rgbBlue));
  }
  TDIB out;
  out.SetColorTable(halftone);
  out.SetSize(picture.Width(), picture.Height(), 8);
  for (int y = 0; y < picture.Height(); ++y) {
    std::uint8_t* dst = out.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) dst[x] = map[picture.PixelValue(x, y) & 255];
  }
  return out;
}

// In 8-bit mode a JPEG is quantised to a palette of its own and a GIF keeps its own; the others
// take the halftone palette.
TDIB ReadInMode(const std::string& fileName, int bitRate) {
  if (bitRate != 8) return ReadPicture(fileName);
  const TPictureFormat format = PictureFormatOfFile(fileName);
  TDIB picture = ReadPicture(fileName, true);
  if (format == TPictureFormat::Jpeg || format == TPictureFormat::Gif) return picture;
  return ToHalftone(std::move(picture));
}

}  // namespace

bool LoadMaskImage(TDIB& mask, const std::string& fileName) {
  // Always as in true-colour mode: an 8-bit mask's values are its depths and must not be remapped.
  if (!LoadInDib(mask, fileName, 24)) return false;
  if (mask.Empty()) throw TFileError(fileName, "the picture is empty");
  return true;
}

bool LoadInDib(TDIB& picture, const std::string& fileName, int bitRate) {
  // A missing file is the caller's to judge; a folder, device or pipe is refused by the reader.
  std::error_code error;
  if (!std::filesystem::exists(fileName, error)) return false;
  picture = ReadInMode(fileName, bitRate);
  return true;
}
