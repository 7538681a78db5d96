/*
 * Implements TDIB's storage and pixel operations. SetSize derives the padded stride and either
 * zeroes the existing buffer or allocates a new one. PixelValue decodes one pixel per depth, and
 * PixelColor maps it through the table or unpacks the packed channels; ToTrueColor and the
 * sub-byte mirror build on these two. Blur expands rows into packed blue-green-red planes, runs a
 * banded parallel box filter over them and writes the means back. The nearest-entry cache is built
 * on first use from the table and dropped whenever SetColorTable replaces the table.
 */
#include "platform/dib.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/palette.h"
#include "platform/parallel_rows.h"

TDIB::TDIB() = default;

bool TDIB::SupportedBitCount(int bitCount) {
  switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

void TDIB::SetSize(int width, int height, int bitCount) {
  if (width < 0 || height < 0) throw std::invalid_argument("negative picture size");
  if (!SupportedBitCount(bitCount)) throw std::invalid_argument("unsupported bit count");
  // Bits per row rounded up to whole 32-bit words: width 5 at 4 bits gives (20 + 31) / 32 = 1
  // word, 4 bytes; width 10 at 24 bits gives 271 / 32 = 8 words, 32 bytes (30 of pixels, 2 of
  // padding).
  const std::size_t stride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
  const std::size_t total = stride * static_cast<std::size_t>(height);
  // All checks come before any member changes, so a throw leaves the picture exactly as it was.
  if (total > (std::size_t{1} << 31)) throw std::length_error("picture too large");
  width_ = width;
  height_ = height;
  bitCount_ = bitCount;
  stride_ = stride;
  // Same number of bytes (a window or an animation rendering again): clearing the memory it
  // holds is cheaper than fresh pages, which the kernel clears one fault at a time.
  if (bits_.size() == total && total > 0)
    std::memset(bits_.data(), 0, total);
  else
    bits_ = TPixelBuffer(total);
}

// bitCount_ and the table stay, so a later SetSize with the same depth needs nothing else.
void TDIB::Clear() {
  width_ = height_ = 0;
  stride_ = 0;
  bits_ = TPixelBuffer();
}

void TDIB::SetColorTable(const TColorTable& table) {
  table_ = table;
  nearest_.reset();
}

// Built on first use, from whatever table_ holds then; mutable so const pictures can build it.
// Copies of a TDIB share the pointer until one of them calls SetColorTable, which resets only its
// own.
TNearestPalette& TDIB::Nearest() const {
  if (!nearest_) nearest_ = std::make_shared<TNearestPalette>(table_);
  return *nearest_;
}

std::uint8_t TDIB::NearestIndex(int r, int g, int b) const { return Nearest().Find(r, g, b); }

// No bounds checks: x and y must lie inside the picture. 1-bit pixels take the high bit first (x =
// 10 reads byte 1, shift 5), 4-bit pixels take the high nibble at even x, and 16/24-bit values are
// read little-endian; the 32-bit case copies through memcpy rather than reading a possibly
// unaligned word.
std::uint32_t TDIB::PixelValue(int x, int y) const {
  const std::uint8_t* row = ScanLine(y);
  switch (bitCount_) {
    case 1:
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      return (x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4);
    case 8:
      return row[x];
    case 16:
      return static_cast<std::uint32_t>(row[2 * x] | (row[2 * x + 1] << 8));
    case 24:
      return static_cast<std::uint32_t>(row[3 * x] | (row[3 * x + 1] << 8) |
                                        (row[3 * x + 2] << 16));
    default: {
      std::uint32_t v;
      std::memcpy(&v, row + 4 * x, 4);
      return v;
    }
  }
}

TColor TDIB::PixelColor(int x, int y) const {
  const std::uint32_t v = PixelValue(x, y);
  switch (bitCount_) {
    case 1:
    case 4:
    case 8:
      // Masking to 0..255 keeps the index inside the 256-entry table.
      return ColorOf(table_[v & 255]);
    case 16: {
      // Each 5-bit channel widens to 8 bits by repeating its top bits in the low three: 31 gives
      // 248 | 7 = 255 and 16 gives 128 | 4 = 132, so full scale maps to 255.
      const int b5 = v & 31, g5 = (v >> 5) & 31, r5 = (v >> 10) & 31;
      return MakeColor((r5 << 3) | (r5 >> 2), (g5 << 3) | (g5 >> 2), (b5 << 3) | (b5 >> 2));
    }
    default:
      // 24 and 32 bits share this path; the fourth byte of a 32-bit pixel lies above bit 23 and is
      // ignored.
      return MakeColor((v >> 16) & 255, (v >> 8) & 255, v & 255);
  }
}

// Below 8 bits several pixels share a byte, so each pixel is read from an untouched copy and
// written into its mirrored place bit by bit; the padding bits after the last pixel are never
// written.
void TDIB::MirrorLeftRight() {
  if (bitCount_ < 8) {
    TDIB copy = *this;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const std::uint32_t v = copy.PixelValue(width_ - 1 - x, y);
        std::uint8_t* row = ScanLine(y);
        if (bitCount_ == 1) {
          const int m = 1 << (7 - (x & 7));
          row[x >> 3] = static_cast<std::uint8_t>(v ? (row[x >> 3] | m) : (row[x >> 3] & ~m));
        } else {
          std::uint8_t& byte = row[x >> 1];
          byte =
              static_cast<std::uint8_t>((x & 1) ? ((byte & 0xF0) | v) : ((byte & 0x0F) | (v << 4)));
        }
      }
    return;
  }
  // Whole-byte depths swap pixels pairwise from both ends; with an odd width the middle pixel
  // stays where it is.
  const int bpp = bitCount_ / 8;
  for (int y = 0; y < height_; ++y) {
    std::uint8_t* row = ScanLine(y);
    for (int a = 0, b = width_ - 1; a < b; ++a, --b)
      std::swap_ranges(row + a * bpp, row + (a + 1) * bpp, row + b * bpp);
  }
}

// Whole rows, padding included, are swapped from both ends towards the middle.
void TDIB::MirrorTopBottom() {
  for (int a = 0, b = height_ - 1; a < b; ++a, --b)
    std::swap_ranges(ScanLine(a), ScanLine(a) + stride_, ScanLine(b));
}

void TDIB::FillBlack() {
  if (bits_.size()) std::memset(bits_.data(), 0, bits_.size());
}

namespace {

// Means of rows [yBegin, yEnd) of each channel over the clipped square, via running column sums
// started at yBegin (exact integer division by the clipped count).
void BoxMeanRows(const std::uint8_t* in, int w, int h, int channels, int radius, int yBegin,
                 int yEnd, std::uint8_t* out) {
  // colSum holds, for every byte column, the sum over the rows [y - radius, y + radius] clipped to
  // the picture, kept current as y advances.
  const int rowLen = w * channels;
  std::vector<std::uint32_t> colSum(static_cast<std::size_t>(rowLen), 0);
  // A sign of -1 wraps to a large unsigned value, but since the row being removed was added
  // earlier, the modular result is the exact sum.
  auto addRow = [&](int y, int sign) {
    const std::uint8_t* p = in + static_cast<std::size_t>(y) * rowLen;
    for (int i = 0; i < rowLen; ++i) colSum[i] += static_cast<std::uint32_t>(sign * p[i]);
  };
  // Each band fills its own window for yBegin from the input alone, so bands need nothing from
  // each other and can run on separate threads.
  for (int y = std::max(0, yBegin - radius); y <= std::min(h - 1, yBegin + radius); ++y)
    addRow(y, 1);
  for (int y = yBegin; y < yEnd; ++y) {
    const int y0 = std::max(0, y - radius), y1 = std::min(h - 1, y + radius);
    const std::uint32_t rows = static_cast<std::uint32_t>(y1 - y0 + 1);
    // Horizontal sliding window over the column sums.
    for (int c = 0; c < channels; ++c) {
      std::uint32_t s = 0;
      // Starting window for x = 0 covers columns 0..radius, cut at the right edge.
      for (int x = 0; x <= std::min(radius, w - 1); ++x) s += colSum[x * channels + c];
      for (int x = 0; x < w; ++x) {
        const int x0 = std::max(0, x - radius), x1 = std::min(w - 1, x + radius);
        // The divisor counts only cells inside the picture: radius 1 at the corner (0, 0) of a
        // large picture gives 2 rows times 2 columns, so 4.
        const std::uint32_t count = rows * static_cast<std::uint32_t>(x1 - x0 + 1);
        out[static_cast<std::size_t>(y) * rowLen + x * channels + c] =
            static_cast<std::uint8_t>(s / count);
        // After writing x, the sum moves to x + 1's window: the column entering on the right is
        // added and column x - radius, now outside, is taken away.
        if (x + radius + 1 < w) s += colSum[(x + radius + 1) * channels + c];
        if (x - radius >= 0) s -= colSum[(x - radius) * channels + c];
      }
    }
    // Prepares the column sums for y + 1 in the same way: the next row in, row y - radius out.
    if (y + radius + 1 < h) addRow(y + radius + 1, 1);
    if (y - radius >= 0) addRow(y - radius, -1);
  }
}

// `channels` planes of width x height in, same out as means; bands of rows in parallel.
void BoxMeans(const std::vector<std::uint8_t>& in, int w, int h, int channels, int radius,
              std::vector<std::uint8_t>& out) {
  out.resize(in.size());
  const std::size_t rowWork = static_cast<std::size_t>(w) * channels * 4;
  ForEachBand(h, rowWork, [&](int begin, int end) {
    BoxMeanRows(in.data(), w, h, channels, radius, begin, end, out.data());
  });
}

}  // namespace

void TDIB::Blur(int radius) {
  // Other depths are left unchanged, as are empty pictures.
  if (radius < 1 || Empty() || (bitCount_ != 8 && bitCount_ != 24)) return;
  const int w = width_, h = height_;
  const std::size_t rowLen = static_cast<std::size_t>(w) * 3;
  // The planes are packed at 3 bytes per pixel without row padding, so row y starts at y * rowLen
  // in both planes and means.
  std::vector<std::uint8_t> planes(rowLen * h), means;
  ForEachRow(h, rowLen, [&](int y) {
    const std::uint8_t* src = ScanLine(y);
    std::uint8_t* dst = planes.data() + y * rowLen;
    if (bitCount_ == 24) {
      std::memcpy(dst, src, rowLen);
    } else {
      for (int x = 0; x < w; ++x) {
        const TRGBQuad& q = table_[src[x]];
        dst[3 * x] = q.rgbBlue;
        dst[3 * x + 1] = q.rgbGreen;
        dst[3 * x + 2] = q.rgbRed;
      }
    }
  });
  BoxMeans(planes, w, h, 3, radius, means);
  ForEachRow(h, rowLen, [&](int y) {
    std::uint8_t* dst = ScanLine(y);
    const std::uint8_t* m = means.data() + y * rowLen;
    if (bitCount_ == 24) {
      std::memcpy(dst, m, rowLen);
    } else {
      for (int x = 0; x < w; ++x)
        dst[x] = static_cast<std::uint8_t>((m[3 * x] + m[3 * x + 1] + m[3 * x + 2]) / 3);
    }
  });
  // Must come after both passes, because the first pass read the old table to expand the indices.
  if (bitCount_ == 8) SetColorTable(GreyRamp());
}

TDIB TDIB::ToTrueColor() const {
  TDIB out;
  out.SetColorTable(table_);
  // The table is set before SetSize so the copy keeps it.
  out.SetSize(width_, height_, 24);
  if (bitCount_ == 24) {
    // Same width and depth give the same stride, so the whole buffer can be taken as it is.
    out.bits_ = bits_;
    return out;
  }
  for (int y = 0; y < height_; ++y) {
    std::uint8_t* dst = out.ScanLine(y);
    for (int x = 0; x < width_; ++x) {
      // Every other depth goes through PixelColor, so a 32-bit source loses its fourth byte.
      const TColor c = PixelColor(x, y);
      dst[3 * x] = static_cast<std::uint8_t>(ColorB(c));
      dst[3 * x + 1] = static_cast<std::uint8_t>(ColorG(c));
      dst[3 * x + 2] = static_cast<std::uint8_t>(ColorR(c));
    }
  }
  return out;
}

// stride_ follows from width and depth and is not compared, and neither is the nearest-entry
// cache; the tables are compared even for true-colour pictures.
bool operator==(const TDIB& a, const TDIB& b) {
  return a.width_ == b.width_ && a.height_ == b.height_ && a.bitCount_ == b.bitCount_ &&
         a.bits_ == b.bits_ && a.table_ == b.table_;
}
