// The PNG writer: the rows filtered in one pass into the compressor's input, compressed as one
// zlib stream by libdeflate, and wrapped in chunks. libpng is used for reading only.
#include <libdeflate.h>
#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/png.h"
#include "platform/png_palette.h"

namespace {

void PutU32Be(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// Appends a chunk's length and type, leaving `size` bytes for its data, which the caller fills
// before SealChunk; returns where the data starts.
std::size_t OpenChunk(std::vector<std::uint8_t>& out, const char* type, std::size_t size) {
  const std::size_t at = out.size();
  out.resize(at + 8 + size + 4);
  PutU32Be(out.data() + at, static_cast<std::uint32_t>(size));
  std::memcpy(out.data() + at + 4, type, 4);
  return at + 8;
}

// Writes the CRC of the chunk whose data starts at `data` (type included, as the format says).
void SealChunk(std::vector<std::uint8_t>& out, std::size_t data, std::size_t size) {
  const std::uint32_t crc = libdeflate_crc32(0, out.data() + data - 4, size + 4);
  PutU32Be(out.data() + data + size, crc);
}

void AppendHeader(std::vector<std::uint8_t>& out, const TPngPlan& plan) {
  static const std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  out.assign(kSignature, kSignature + 8);
  const std::size_t ihdr = OpenChunk(out, "IHDR", 13);
  std::uint8_t* p = out.data() + ihdr;
  PutU32Be(p, plan.width);
  PutU32Be(p + 4, plan.height);
  p[8] = static_cast<std::uint8_t>(plan.depth);
  p[9] = static_cast<std::uint8_t>(plan.colorType);
  p[10] = p[11] = p[12] = 0;  // deflate, adaptive filtering, no interlace
  SealChunk(out, ihdr, 13);
  if (plan.colorType != PNG_COLOR_TYPE_PALETTE) return;
  const std::size_t size = static_cast<std::size_t>(plan.paletteSize) * 3;
  const std::size_t plte = OpenChunk(out, "PLTE", size);
  std::memcpy(out.data() + plte, plan.palette, size);  // png_color is three packed bytes
  SealChunk(out, plte, size);
}

inline std::uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
  return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// One row as the format stores it: the filter type, then each byte less its prediction from
// the byte `bpp` to its left and the row above (`up` is all zeros for the first row).
void FilterRow(int type, const std::uint8_t* row, const std::uint8_t* up, std::size_t n, int bpp,
               std::uint8_t* out) {
  *out++ = static_cast<std::uint8_t>(type);
  const std::size_t b = static_cast<std::size_t>(bpp) < n ? bpp : n;
  switch (type) {
    case PNG_FILTER_VALUE_SUB:
      std::memcpy(out, row, b);
      for (std::size_t i = b; i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - row[i - b]);
      return;
    case PNG_FILTER_VALUE_UP:
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - up[i]);
      return;
    case PNG_FILTER_VALUE_AVG:
      for (std::size_t i = 0; i < b; ++i) out[i] = static_cast<std::uint8_t>(row[i] - up[i] / 2);
      for (std::size_t i = b; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - (row[i - b] + up[i]) / 2);
      return;
    case PNG_FILTER_VALUE_PAETH:
      for (std::size_t i = 0; i < b; ++i) out[i] = static_cast<std::uint8_t>(row[i] - up[i]);
      for (std::size_t i = b; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - Paeth(row[i - b], up[i], up[i - b]));
      return;
    default:
      std::memcpy(out, row, n);
  }
}

#if defined(__x86_64__)
// Five pixels a step with one byte shuffle; the sixteenth byte is rewritten by the next step.
__attribute__((target("ssse3"))) std::size_t BgrToRgbWide(const std::uint8_t* bgr,
                                                          std::uint8_t* rgb, std::size_t pixels) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  std::size_t x = 0;
  for (; 3 * x + 16 <= 3 * pixels; x += 5) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 3 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 3 * x), _mm_shuffle_epi8(v, order));
  }
  return x;
}
#endif

// Colour order of the format; the wide step where the processor has it (this is a good part of
// writing a true-colour PNG).
void BgrToRgb(const std::uint8_t* bgr, std::uint8_t* rgb, std::size_t pixels) {
  std::size_t x = 0;
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("ssse3");
  if (wide) x = BgrToRgbWide(bgr, rgb, pixels);
#endif
  for (; x < pixels; ++x) {
    rgb[3 * x] = bgr[3 * x + 2];
    rgb[3 * x + 1] = bgr[3 * x + 1];
    rgb[3 * x + 2] = bgr[3 * x];
  }
}

// A buffer kept by its thread from one picture to the next: fresh memory costs a page fault per
// 4 KiB at its first touch, which for a Full HD picture is a good part of compressing it. Pictures
// past kKeepAtMost get memory of their own, given back after them.
class TKeptBuffer {
 public:
  std::uint8_t* Get(std::size_t n) {
    if (n > size_) {
      data_.reset(new std::uint8_t[n]);  // uninitialised: written before it is read
      size_ = n;
    }
    return data_.get();
  }
  void Trim() {
    if (size_ > kKeepAtMost) data_.reset(), size_ = 0;
  }

 private:
  static constexpr std::size_t kKeepAtMost = std::size_t{64} << 20;
  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
};

thread_local TKeptBuffer keptRows, keptStream;

// Rows as the compressor takes them, each after its filter byte, in order and a band at a time
// when asked so; rows of a true-colour picture are turned to RGB order in scratch rows that stay
// in the cache, the last one kept as the row above the next band.
class TRowFilter {
 public:
  TRowFilter(TPngPlan& plan, int type)
      : plan_(plan),
        type_(type),
        n_(plan.rowBytes),
        rgb_(plan.colorType == PNG_COLOR_TYPE_RGB),
        scratch_(rgb_ ? 2 * n_ : 0),
        zeros_(n_, 0),
        up_(zeros_.data()) {}

  void Rows(std::size_t first, std::size_t count, std::uint8_t* out) {
    const int bpp = rgb_ ? 3 : 1;  // packed indices of under 8 bits filter bytewise, as defined
    for (std::size_t y = first; y < first + count; ++y, out += n_ + 1) {
      const std::uint8_t* row = plan_.Row(static_cast<int>(y));
      if (rgb_) {
        std::uint8_t* line = scratch_.data() + (y & 1) * n_;
        BgrToRgb(row, line, plan_.width);
        row = line;
      }
      FilterRow(type_, row, up_, n_, bpp, out);
      up_ = row;
    }
  }

 private:
  TPngPlan& plan_;
  const int type_;
  const std::size_t n_;
  const bool rgb_;
  std::vector<std::uint8_t> scratch_, zeros_;
  const std::uint8_t* up_;
};

// The compressor's input, all rows at once.
std::uint8_t* FilteredRows(TPngPlan& plan, int type, std::size_t& size) {
  size = (plan.rowBytes + 1) * plan.height;
  std::uint8_t* out = keptRows.Get(size);
  TRowFilter(plan, type).Rows(0, plan.height, out);
  return out;
}

// Runs zlib until its input is taken (and with Z_FINISH the stream ended), appending to `out`.
int Deflate(z_stream& z, std::vector<std::uint8_t>& out, int flush) {
  constexpr std::size_t kStep = std::size_t{1} << 20;
  int result = Z_OK;
  while (z.avail_in > 0 || (flush == Z_FINISH && result != Z_STREAM_END)) {
    const std::size_t used = out.size();
    out.resize(used + kStep);
    z.next_out = out.data() + used;
    z.avail_out = static_cast<uInt>(kStep);
    result = deflate(&z, flush);
    out.resize(used + kStep - z.avail_out);
    if (result == Z_STREAM_ERROR) return result;
  }
  return result;
}

// The zlib stream of a picture too large to filter whole: a band of rows at a time through
// zlib's streaming compressor, so memory grows by the compressed size only.
std::vector<std::uint8_t> StreamedRows(TPngPlan& plan, int type, int level,
                                       const std::string& name) {
  const std::size_t n = plan.rowBytes + 1, h = plan.height;
  const std::size_t band = std::max<std::size_t>(1, (std::size_t{1} << 20) / n);
  const bool asStored = !plan.packed.empty() && type == PNG_FILTER_VALUE_NONE;
  std::vector<std::uint8_t> rows(asStored ? 0 : band * n), out;
  z_stream z{};
  if (deflateInit(&z, std::clamp(level, 1, 9)) != Z_OK)
    throw TFileError(name, "cannot encode PNG: out of memory");
  TRowFilter filter(plan, type);
  int result = Z_OK;
  for (std::size_t y = 0; y < h && result != Z_STREAM_ERROR; y += band) {
    const std::size_t count = std::min(band, h - y);
    if (!asStored) filter.Rows(y, count, rows.data());
    z.next_in = asStored ? plan.packed.data() + y * n : rows.data();
    z.avail_in = static_cast<uInt>(count * n);
    result = Deflate(z, out, y + count == h ? Z_FINISH : Z_NO_FLUSH);
  }
  deflateEnd(&z);
  if (result != Z_STREAM_END) throw TFileError(name, "cannot encode PNG: compression failed");
  return out;
}

struct TCompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One compressor per thread and level, kept: making one costs more than a small picture.
libdeflate_compressor* Compressor(int level) {
  thread_local std::unique_ptr<libdeflate_compressor, TCompressorFree> kept;
  thread_local int keptLevel = -1;
  if (!kept || keptLevel != level) {
    kept.reset(libdeflate_alloc_compressor(level));
    keptLevel = kept ? level : -1;
  }
  return kept.get();
}

}  // namespace

namespace {

// A picture's PNG in three parts: all before the IDAT data, the compressed rows (in the thread's
// kept buffer, good until its next picture), and the IDAT CRC with IEND.
struct TPngParts {
  std::vector<std::uint8_t> head, tail;
  const std::uint8_t* stream = nullptr;
  std::size_t size = 0;
  std::vector<std::uint8_t> streamed;  // the stream when it was made a band at a time
};

// The compressed rows in `parts`: all rows at once through libdeflate, or a band at a time.
void CompressRows(TPngPlan& plan, int filter, const TPngOptions& options, const std::string& name,
                  TPngParts& parts) {
  if ((plan.rowBytes + 1) * plan.height > options.wholeAtMost) {
    parts.streamed = StreamedRows(plan, filter, options.level, name);
    parts.stream = parts.streamed.data();
    parts.size = parts.streamed.size();
    return;
  }
  std::size_t size = plan.packed.size();
  const std::uint8_t* input = plan.packed.data();  // already stored with filter type none
  if (plan.packed.empty() || filter != PNG_FILTER_VALUE_NONE)
    input = FilteredRows(plan, filter, size);
  libdeflate_compressor* compressor = Compressor(options.level);
  if (!compressor) throw TFileError(name, "cannot encode PNG: out of memory");
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor, size);
  std::uint8_t* stream = keptStream.Get(bound);
  parts.size = libdeflate_zlib_compress(compressor, input, size, stream, bound);
  parts.stream = stream;
  keptRows.Trim();
  if (parts.size == 0) throw TFileError(name, "cannot encode PNG: compression failed");
}

TPngParts EncodeParts(const TDIB& picture, const TPngOptions& options, const std::string& name) {
  if (picture.Empty()) throw TFileError(name, "picture has no pixels");
  TPngPlan plan;
  PlanPng(picture, plan);
  const bool palette = plan.colorType == PNG_COLOR_TYPE_PALETTE;
  TPngParts parts;
  CompressRows(plan, palette ? options.paletteFilter : options.rgbFilter, options, name, parts);
  AppendHeader(parts.head, plan);
  OpenChunk(parts.head, "IDAT", 0);
  parts.head.resize(parts.head.size() - 4);  // the CRC follows the data, in the tail
  PutU32Be(parts.head.data() + parts.head.size() - 8, static_cast<std::uint32_t>(parts.size));
  const std::uint32_t crc =
      libdeflate_crc32(libdeflate_crc32(0, "IDAT", 4), parts.stream, parts.size);
  parts.tail.resize(4);
  PutU32Be(parts.tail.data(), crc);
  SealChunk(parts.tail, OpenChunk(parts.tail, "IEND", 0), 0);
  return parts;
}

}  // namespace

std::vector<std::uint8_t> EncodePngWith(const TDIB& picture, const TPngOptions& options,
                                        const std::string& name) {
  const TPngParts parts = EncodeParts(picture, options, name);
  std::vector<std::uint8_t> out;
  out.reserve(parts.head.size() + parts.size + parts.tail.size());
  out.insert(out.end(), parts.head.begin(), parts.head.end());
  out.insert(out.end(), parts.stream, parts.stream + parts.size);
  out.insert(out.end(), parts.tail.begin(), parts.tail.end());
  keptStream.Trim();
  return out;
}

void WritePngWith(const TDIB& picture, const TPngOptions& options, const std::string& path) {
  const TPngParts parts = EncodeParts(picture, options, path);
  WriteFileAtomically(path, [&](std::FILE* f) {
    return std::fwrite(parts.head.data(), 1, parts.head.size(), f) == parts.head.size() &&
           std::fwrite(parts.stream, 1, parts.size, f) == parts.size &&
           std::fwrite(parts.tail.data(), 1, parts.tail.size(), f) == parts.tail.size();
  });
  keptStream.Trim();
}
