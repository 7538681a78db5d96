#pragma once
// How a picture goes into a PNG file: palette (with packed indices) or RGB rows. Private to the
// PNG writer.
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dib.h"

struct TPngPlan {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int depth = 8;
  int colorType = PNG_COLOR_TYPE_PALETTE;
  png_color palette[256] = {};
  int paletteSize = 0;
  std::size_t rowBytes = 0;
  // Rows of our own (palette from true colour), each after its filter-type byte (0, none): the
  // very bytes the compressor takes.
  std::vector<std::uint8_t> packed;
  TDIB converted;                // 24-bit form of a 1/4/16/32-bit picture
  const TDIB* source = nullptr;  // rows taken as they are

  TPngPlan() = default;
  TPngPlan(const TPngPlan&) = delete;  // `source` may point at `converted`
  TPngPlan& operator=(const TPngPlan&) = delete;

  png_bytep Row(int y) {
    if (!packed.empty()) return packed.data() + static_cast<std::size_t>(y) * (rowBytes + 1) + 1;
    return const_cast<png_bytep>(source->ScanLine(y));
  }
};

// Compression level (zlib's, 0..9) and row filter (PNG_FILTER_VALUE_NONE .. PNG_FILTER_VALUE_PAETH)
// of each layout; the defaults are what WritePng uses. Measured on Full HD stereograms
// (bench/platform_bench and the command line's pictures): filtering packed palette indices only
// costs; for RGB rows "up" gives the smallest files of random dots and of textures at the speed of
// "sub". Against the former writer (libdeflate level 2 on one thread), RGB level 2 costs about as
// much as level 1 and keeps files of coarse dots, fine dots and oversampled textures within 6 %
// (level 1: textures 13 % larger); packed palette rows, a fraction of the bytes, need level 4.
// Rows are compressed in bands, each on a thread of its own: `bandRows` rows each, or with 0 one
// band per thread the picture's work gets.
struct TPngOptions {
  int rgbLevel = 2;
  int paletteLevel = 4;
  int paletteFilter = PNG_FILTER_VALUE_NONE;
  int rgbFilter = PNG_FILTER_VALUE_UP;
  int bandRows = 0;
};

// EncodePng with chosen options (for measuring them); errors are labelled with `name`.
std::vector<std::uint8_t> EncodePngWith(const TDIB& picture, const TPngOptions& options,
                                        const std::string& name);
// WritePng with chosen options: the compressed rows go to the file without a copy.
void WritePngWith(const TDIB& picture, const TPngOptions& options, const std::string& path);

// Chooses the layout: 8-bit pictures keep their table; others with at most 256 colours become a
// palette of 1, 2, 4 or 8 bits; the rest RGB.
void PlanPng(const TDIB& picture, TPngPlan& plan);

// Palette indices of a 24-bit picture in `indices` (one byte per pixel, rows of `width` that
// each start `stride` bytes after the last, `offset` bytes in), and the colours in order of first
// appearance; false as soon as a 257th colour turns up.
bool IndexColours(const TDIB& picture, std::vector<std::uint8_t>& indices,
                  std::vector<TColor>& colours, std::size_t stride, std::size_t offset);
