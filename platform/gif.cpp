/*
 * Decodes the first image of a GIF into a 24-bit picture the size of the logical screen. DecodeGif
 * runs giflib over a stdio stream through ReadFromStream and walks the records, skipping
 * extensions, up to the first image descriptor. SetUpScreen then sizes the screen, sets its colour
 * table and fills it with the background, and DrawImage reads the image's rows in stored order,
 * turning palette indices into BGR bytes. TGifCloser closes the giflib handle on every exit,
 * throws included, and every giflib failure becomes a TFileError carrying Reason's text.
 */
#include "platform/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/codec_common.h"
#include "platform/errors.h"
#include "platform/input_file.h"

namespace {

// giflib's read callback: UserData is the FILE* handed to DGifOpen, and the count returned is what
// fread got, so a short file shows up as a short read.
int ReadFromStream(GifFileType* gif, GifByteType* buffer, int count) {
  return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(count),
                                     static_cast<std::FILE*>(gif->UserData)));
}

// Owns the giflib handle so that each throw in DecodeGif and its helpers still closes it.
struct TGifCloser {
  GifFileType* gif = nullptr;
  ~TGifCloser() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
};

std::string Reason(int code) {
  // Both short-read codes read as one message; any other code uses giflib's text, or the number
  // when giflib has none.
  if (code == D_GIF_ERR_READ_FAILED || code == D_GIF_ERR_EOF_TOO_SOON) return "truncated file";
  const char* text = GifErrorString(code);
  return text ? text : "GIF error " + std::to_string(code);
}

// A colour map as a full 256-entry table; indices past the map's end stay black.
TColorTable TableOf(const ColorMapObject* map) {
  TColorTable table{};
  if (!map) return table;
  // Capped at 256 so the loop stays inside the table; a GifPixelType is one byte, so every pixel
  // index lands in the table.
  const int count = std::min(map->ColorCount, 256);
  for (int i = 0; i < count; ++i) {
    const GifColorType& c = map->Colors[i];
    table[i] = TRGBQuad{c.Blue, c.Green, c.Red, 0};
  }
  return table;
}

// B, G, R order, the same 24-bit layout DrawImage writes.
void FillScreen(TDIB& screen, const TRGBQuad& colour) {
  for (int y = 0; y < screen.Height(); ++y) {
    std::uint8_t* row = screen.ScanLine(y);
    for (int x = 0; x < screen.Width(); ++x) {
      row[3 * x] = colour.rgbBlue;
      row[3 * x + 1] = colour.rgbGreen;
      row[3 * x + 2] = colour.rgbRed;
    }
  }
}

// Image rows in the order the file stores them (interlaced: four passes).
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  // Worked example, height 10 interlaced: pass 0 gives 0, 8; pass 1 gives 4; pass 2 gives 2, 6;
  // pass 3 gives 1, 3, 5, 7, 9.
  static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
  return order;
}

// Draws the image just described onto the screen, clipped to it.
void DrawImage(GifFileType* gif, TDIB& screen, const std::string& name) {
  const GifImageDesc& d = gif->Image;
  if (d.Width <= 0 || d.Height <= 0) return;
  codec::CheckPictureSize(name, d.Width, d.Height, 8);
  // A local map wins over the global one for this image's pixels.
  const TColorTable colours = TableOf(d.ColorMap ? d.ColorMap : gif->SColorMap);
  std::vector<GifPixelType> line(static_cast<std::size_t>(d.Width));
  for (const int r : RowOrder(d.Height, d.Interlace)) {
    const long long sy = static_cast<long long>(d.Top) + r;
    // Rows of a plain image only increase, so reading can stop here; interlaced rows jump about,
    // so each line must be read.
    if (!d.Interlace && sy >= screen.Height()) break;  // nothing further is visible
    if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR)
      throw TFileError(name, Reason(gif->Error));
    // An off-screen line is still read first, because giflib hands lines out only in order.
    if (sy < 0 || sy >= screen.Height()) continue;
    std::uint8_t* dst = screen.ScanLine(static_cast<int>(sy));
    for (int x = 0; x < d.Width; ++x) {
      const long long sx = static_cast<long long>(d.Left) + x;
      // Clipped at the right edge only.
      if (sx >= screen.Width()) break;
      const TRGBQuad& q = colours[line[x]];
      dst[3 * sx] = q.rgbBlue;
      dst[3 * sx + 1] = q.rgbGreen;
      dst[3 * sx + 2] = q.rgbRed;
    }
  }
}

void SkipExtension(GifFileType* gif, const std::string& name) {
  int code = 0;
  GifByteType* block = nullptr;
  // The extension's data is read block by block until giflib gives a null block, and all of it is
  // discarded.
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) throw TFileError(name, Reason(gif->Error));
  while (block)
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) throw TFileError(name, Reason(gif->Error));
}

// The logical screen; a screen of size 0 (seen in the wild) takes the image's extent.
void SetUpScreen(GifFileType* gif, TDIB& screen, const std::string& name) {
  const GifImageDesc& d = gif->Image;
  // Worked example: SWidth 0, Left 10, Width 100 gives a width of 110.
  const long long w = gif->SWidth > 0 ? gif->SWidth : static_cast<long long>(d.Left) + d.Width;
  const long long h = gif->SHeight > 0 ? gif->SHeight : static_cast<long long>(d.Top) + d.Height;
  // Checked before SetSize so an oversized screen is refused before any memory is taken.
  codec::CheckPictureSize(name, w, h, 24);
  const ColorMapObject* map = gif->SColorMap ? gif->SColorMap : d.ColorMap;
  // A grey ramp stands in when the file has no colour map at all.
  screen.SetColorTable(map ? TableOf(map) : GreyRamp());
  screen.SetSize(static_cast<int>(w), static_cast<int>(h), 24);
  // The background index is masked to 0..255 and filled only when a global map exists.
  if (gif->SColorMap) FillScreen(screen, TableOf(gif->SColorMap)[gif->SBackGroundColor & 255]);
}

TDIB DecodeGif(std::FILE* file, const std::string& name) {
  int error = 0;
  TGifCloser closer{DGifOpen(file, ReadFromStream, &error)};
  GifFileType* gif = closer.gif;
  if (!gif) throw TFileError(name, Reason(error));
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  do {
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) throw TFileError(name, Reason(gif->Error));
    if (type == EXTENSION_RECORD_TYPE) SkipExtension(gif, name);
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) throw TFileError(name, Reason(gif->Error));
      TDIB screen;
      SetUpScreen(gif, screen, name);
      DrawImage(gif, screen, name);
      // Returns after the first image, so later frames and records are never read.
      return screen;
    }
  } while (type != TERMINATE_RECORD_TYPE);
  // Reached when the terminator comes before any image descriptor.
  throw TFileError(name, "no picture in the file");
}

}  // namespace

TDIB ReadGifFromMemory(const std::uint8_t* data, std::size_t size, const std::string& name) {
  // Refused before giflib sees the stream.
  if (size == 0) throw TFileError(name, "empty file");
  const codec::TMemoryInput input(data, size);
  return DecodeGif(input.Stream(), name);
}

TDIB ReadGif(const std::string& path) {
  codec::TPictureInput input(path);
  // The opened input goes through the same decoding as the TInputFile overload.
  return ReadGif(input);
}

TDIB ReadGif(TInputFile& input) { return DecodeGif(input.Stream(), input.Path()); }
