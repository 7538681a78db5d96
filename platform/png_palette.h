#pragma once
// How a picture goes into a PNG file: palette (with packed indices) or RGB rows. Private to the
// PNG writer.
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dib.h"
#include "platform/pixel_buffer.h"

// Bytes for rows that are written in full before they are read: never zeroed by a pass of our
// own, and large ones straight from the kernel in huge pages (a handful of page faults instead of
// one per 4 KiB). Shrinking keeps the memory.
class TRowBytes {
 public:
  void Reset(std::size_t size) {
    data_ = TPixelBuffer(size);
    size_ = size;
  }
  void Shrink(std::size_t size) { size_ = size < size_ ? size : size_; }
  void clear() { data_ = TPixelBuffer(), size_ = 0; }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  std::uint8_t* data() { return data_.data(); }
  const std::uint8_t* data() const { return data_.data(); }

 private:
  TPixelBuffer data_;
  std::size_t size_ = 0;
};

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
  TRowBytes packed;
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

// TPngStream's bands: small enough that the last band, compressed after the last row is made,
// takes little time, large enough that the sync flushes and the restarts of the compressor cost
// next to nothing in size (Full HD stereograms within 0.1 % of two bands). With these bands and
// the default options EncodePngWith gives the stream's bytes (once a band went ahead).
inline constexpr int kPngStreamBandRows = 64;

// EncodePng with chosen options (for measuring them); errors are labelled with `name`.
std::vector<std::uint8_t> EncodePngWith(const TDIB& picture, const TPngOptions& options,
                                        const std::string& name);
// WritePng with chosen options: the compressed rows go to the file without a copy.
void WritePngWith(const TDIB& picture, const TPngOptions& options, const std::string& path);

// Chooses the layout: 8-bit pictures keep their table; others with at most 256 colours become a
// palette of 1, 2, 4 or 8 bits; the rest RGB.
void PlanPng(const TDIB& picture, TPngPlan& plan);

// Palette indices of a 24-bit picture in `indices` (one byte per pixel, rows of `width` that
// each start `stride` bytes after the last, `offset` bytes in; the other bytes of the stride *
// height bytes are set to 0), and the colours in order of first appearance; false as soon as a
// 257th colour turns up.
bool IndexColours(const TDIB& picture, std::uint8_t* indices, std::vector<TColor>& colours,
                  std::size_t stride, std::size_t offset);

// The parts of IndexColours, for pictures indexed a band of rows at a time.
// Colours in order of first appearance, at most 256.
class TColourIndex {
 public:
  // Index of the colour (blue in the low byte), adding it when new; -1 once a 257th colour
  // would be needed.
  int Find(std::uint32_t bgr) {
    const std::uint32_t key = bgr | 0x01000000u;
    std::uint32_t slot = (key * 2654435761u) >> 22;
    while (keys_[slot] != 0) {
      if (keys_[slot] == key) return index_[slot];
      slot = (slot + 1) & 1023;
    }
    if (colours_.size() == 256) return -1;
    keys_[slot] = key;
    index_[slot] = static_cast<std::uint8_t>(colours_.size());
    colours_.push_back(MakeColor(bgr >> 16, bgr >> 8, bgr));
    return index_[slot];
  }
  std::vector<TColor>& Colours() { return colours_; }
  const std::vector<TColor>& Colours() const { return colours_; }

 private:
  // Open addressing over 1024 slots: at most 256 colours, so probes stay short.
  std::uint32_t keys_[1024] = {};
  std::uint8_t index_[1024] = {};
  std::vector<TColor> colours_;
};
// Indices of rows [y0, y1) of a 24-bit picture in `index`'s order of first appearance (colours
// new to it added), each row's at `indices` + y * stride; false past 256 colours.
bool IndexRows(const TDIB& picture, int y0, int y1, std::uint8_t* indices, std::size_t stride,
               TColourIndex& index);
// Bits per index for that many colours: 1, 2, 4 or 8.
int PaletteDepth(std::size_t count);
// Bytes of a row of `width` indices of `depth` bits.
inline std::size_t PackedRowBytes(png_uint_32 width, int depth) {
  return (static_cast<std::size_t>(width) * depth + 7) / 8;
}
// The plan of a 24-bit picture written as RGB rows.
void PlanRgb(const TDIB& picture, TPngPlan& plan);
// `rows` rows of byte indices (`stride` apart) as the compressor takes them: a 0 (filter none),
// then the indices packed into `depth` bits, high bits first, in `rowBytes` bytes (padding bits
// 0). `out` may be `indices` less one byte when `stride` is at least rowBytes + 1.
void PackRows(const std::uint8_t* indices, std::size_t stride, int width, int rows, int depth,
              std::size_t rowBytes, std::uint8_t* out);
// The palette of the plan from colours in index order.
void SetPalette(TPngPlan& plan, const TColor* colours, int count);
