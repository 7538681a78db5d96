// The PNG writer: bands of rows filtered and deflated on their own threads, joined into one zlib
// stream (every band but the last ends on a byte boundary; the Adler-32 sums combined), and
// wrapped in chunks. libdeflate gives the sums; libpng is used for reading only.
#include <libdeflate.h>
#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/parallel_rows.h"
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

// Rows as the compressor takes them, each after its filter byte, in order from a band's first
// row; rows of a true-colour picture are turned to RGB order in scratch rows that stay in the
// cache, the last one kept as the row above the next call.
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

  // Takes row `y` - 1 as the row above the next one filtered (a band's first row is filtered
  // against the last row of the band before).
  void StartAt(std::size_t y) {
    up_ = zeros_.data();
    if (y == 0) return;
    up_ = plan_.Row(static_cast<int>(y - 1));
    if (!rgb_) return;
    std::uint8_t* line = scratch_.data() + ((y - 1) & 1) * n_;
    BgrToRgb(up_, line, plan_.width);
    up_ = line;
  }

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

// Bytes kept from one picture to the next, uninitialised: fresh memory costs a page fault per
// 4 KiB at its first touch, which for a Full HD picture is a good part of compressing it. More
// than kKeepAtMost is given back after the picture.
class TKeptBytes {
 public:
  std::uint8_t* data() { return data_.get(); }
  const std::uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  void clear() { size_ = 0; }
  // Room for `n` more bytes after size().
  std::uint8_t* Room(std::size_t n) {
    if (size_ + n > capacity_) {
      const std::size_t capacity = std::max(size_ + n, capacity_ + capacity_ / 2);
      std::unique_ptr<std::uint8_t[]> bigger(new std::uint8_t[capacity]);
      if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
      data_ = std::move(bigger);
      capacity_ = capacity;
    }
    return data_.get() + size_;
  }
  void Grow(std::size_t n) { size_ += n; }
  void Trim() {
    if (capacity_ > kKeepAtMost) data_.reset(), size_ = capacity_ = 0;
  }

 private:
  static constexpr std::size_t kKeepAtMost = std::size_t{64} << 20;
  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0, capacity_ = 0;
};

// One zlib compressor per thread, kept: making one costs more than compressing a small band.
// Raw deflate: the bands join into one stream under a header and sum of our own.
class TKeptDeflater {
 public:
  ~TKeptDeflater() {
    if (level_ >= 0) deflateEnd(&z_);
  }
  z_stream* Get(int level) {
    if (level_ == level) {
      if (deflateReset(&z_) == Z_OK) return &z_;
    }
    if (level_ >= 0) deflateEnd(&z_);
    z_ = z_stream{};
    level_ = deflateInit2(&z_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK ? level : -1;
    return level_ >= 0 ? &z_ : nullptr;
  }

 private:
  z_stream z_{};
  int level_ = -1;
};

thread_local TKeptDeflater keptDeflater;
thread_local TKeptBytes keptFiltered;

// A band of rows as raw deflate data that ends on a byte boundary (a sync flush; the last band
// ends the stream), with the Adler-32 of its input and the CRC-32 of its output.
struct TBand {
  TKeptBytes data;
  std::size_t inputSize = 0;
  std::uint32_t adler = 1, crc = 0;
  bool failed = false;
};

// Runs zlib until the input is taken and, with a flush, the flushed data is out.
bool Deflate(z_stream& z, TKeptBytes& out, int flush) {
  constexpr std::size_t kStep = std::size_t{256} << 10;
  for (;;) {
    const std::size_t room = std::max<std::size_t>(kStep, deflateBound(&z, z.avail_in));
    z.next_out = out.Room(room);
    z.avail_out = static_cast<uInt>(std::min<std::size_t>(room, 1u << 30));
    const uInt given = z.avail_out;
    const int result = deflate(&z, flush);
    out.Grow(given - z.avail_out);
    if (result == Z_STREAM_ERROR) return false;
    if (flush == Z_FINISH) {
      if (result == Z_STREAM_END) return true;
    } else if (z.avail_in == 0 && z.avail_out > 0) {
      return true;
    }
  }
}

// Bytes of filtered rows handed to zlib at a time: small enough to stay in the cache.
constexpr std::size_t kChunkBytes = std::size_t{128} << 10;

// `stored`, when given, holds the band's rows as the compressor takes them; otherwise they are
// filtered from the plan's rows.
void CompressBand(TPngPlan& plan, int type, int level, std::size_t y0, std::size_t y1, bool last,
                  const std::uint8_t* stored, TBand& band) {
  band.data.clear();
  band.adler = 1;
  band.crc = 0;
  const std::size_t n = plan.rowBytes + 1;
  band.inputSize = (y1 - y0) * n;
  z_stream* z = keptDeflater.Get(level);
  if (!z) {
    band.failed = true;
    return;
  }
  // Room for the whole band at once: growing would copy it, and pages never written cost nothing.
  band.data.Room(deflateBound(z, static_cast<uLong>(band.inputSize)));
  const bool asStored = stored != nullptr;
  const std::size_t chunk = std::max<std::size_t>(1, kChunkBytes / n);
  std::uint8_t* rows = asStored ? nullptr : keptFiltered.Room(chunk * n);
  std::optional<TRowFilter> filter;
  if (!asStored) filter.emplace(plan, type).StartAt(y0);
  for (std::size_t y = y0; y < y1; y += chunk) {
    const std::size_t count = std::min(chunk, y1 - y);
    if (!asStored) filter->Rows(y, count, rows);
    const std::uint8_t* in = asStored ? stored + (y - y0) * n : rows;
    band.adler = libdeflate_adler32(band.adler, in, count * n);
    z->next_in = const_cast<std::uint8_t*>(in);
    z->avail_in = static_cast<uInt>(count * n);
    const int flush = y + count < y1 ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
    if (!Deflate(*z, band.data, flush)) {
      band.failed = true;
      return;
    }
  }
  band.crc = libdeflate_crc32(0, band.data.data(), band.data.size());
}

// The bands of the calling thread's pictures, kept with their memory.
thread_local std::vector<std::unique_ptr<TBand>> keptBands;

}  // namespace

namespace {

// A picture's PNG in three parts: all before the IDAT data, the compressed rows (the zlib header,
// the bands in the calling thread's kept buffers, good until its next picture, and the sum), and
// the IDAT CRC with IEND.
struct TPngParts {
  std::vector<std::uint8_t> head, tail;
  std::uint8_t zlibHead[2] = {0x78, 0x01};
  std::uint8_t adler[4] = {};
  std::vector<const TBand*> bands;
  std::size_t size = 0;  // of the zlib stream
};

// The zlib stream's length and sum from the bands in `parts`.
void JoinBands(const std::string& name, TPngParts& parts) {
  std::uint32_t adler = 1;
  parts.size = sizeof parts.zlibHead + sizeof parts.adler;
  for (const TBand* band : parts.bands) {
    if (band->failed) throw TFileError(name, "cannot encode PNG: compression failed");
    adler = static_cast<std::uint32_t>(adler32_combine(adler, band->adler, band->inputSize));
    parts.size += band->data.size();
  }
  PutU32Be(parts.adler, adler);
}

// The chunks around the compressed rows of `parts`.
void WrapBands(const TPngPlan& plan, TPngParts& parts) {
  AppendHeader(parts.head, plan);
  OpenChunk(parts.head, "IDAT", 0);
  parts.head.resize(parts.head.size() - 4);  // the CRC follows the data, in the tail
  PutU32Be(parts.head.data() + parts.head.size() - 8, static_cast<std::uint32_t>(parts.size));
  std::uint32_t crc = libdeflate_crc32(libdeflate_crc32(0, "IDAT", 4), parts.zlibHead, 2);
  for (const TBand* band : parts.bands)
    crc = static_cast<std::uint32_t>(crc32_combine(crc, band->crc, band->data.size()));
  crc = libdeflate_crc32(crc, parts.adler, 4);
  parts.tail.resize(4);
  PutU32Be(parts.tail.data(), crc);
  SealChunk(parts.tail, OpenChunk(parts.tail, "IEND", 0), 0);
}

// Band boundaries: `bandRows` rows each, or one band per thread that the work would get.
std::vector<std::size_t> BandStarts(const TPngPlan& plan, int bandRows) {
  const std::size_t h = plan.height, n = plan.rowBytes + 1;
  const std::size_t each = bandRows > 0 ? static_cast<std::size_t>(bandRows) : 0;
  std::size_t bands =
      each > 0 ? (h + each - 1) / each : static_cast<std::size_t>(RowThreads(h * n));
  bands = std::clamp<std::size_t>(bands, 1, h);
  std::vector<std::size_t> starts(bands + 1);
  for (std::size_t b = 0; b <= bands; ++b)
    starts[b] = each > 0 ? std::min(h, b * each) : h * b / bands;
  return starts;
}

// The compressed rows in `parts`: bands of rows filtered and compressed on their own threads,
// joined into one zlib stream.
void CompressRows(TPngPlan& plan, int filter, int level, int bandRows, const std::string& name,
                  TPngParts& parts) {
  const std::vector<std::size_t> starts = BandStarts(plan, bandRows);
  const int bands = static_cast<int>(starts.size() - 1);
  // The calling thread's bands, by name: inside the threads `keptBands` is each thread's own.
  std::vector<std::unique_ptr<TBand>>& kept = keptBands;
  while (kept.size() < static_cast<std::size_t>(bands)) kept.push_back(std::make_unique<TBand>());
  level = std::clamp(level, 0, 9);
  std::vector<std::exception_ptr> errors(bands);
  const std::size_t n = plan.rowBytes + 1;
  const bool asStored = !plan.packed.empty() && filter == PNG_FILTER_VALUE_NONE;
  ForEachRow(bands, (starts[1] - starts[0]) * n, [&](int b) {
    try {
      CompressBand(plan, filter, level, starts[b], starts[b + 1], b + 1 == bands,
                   asStored ? plan.packed.data() + starts[b] * n : nullptr, *kept[b]);
    } catch (...) {
      errors[b] = std::current_exception();
    }
  });
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
  for (int b = 0; b < bands; ++b) parts.bands.push_back(kept[b].get());
  JoinBands(name, parts);
}

TPngParts EncodeParts(const TDIB& picture, const TPngOptions& options, const std::string& name) {
  if (picture.Empty()) throw TFileError(name, "picture has no pixels");
  TPngPlan plan;
  PlanPng(picture, plan);
  const bool palette = plan.colorType == PNG_COLOR_TYPE_PALETTE;
  TPngParts parts;
  CompressRows(plan, palette ? options.paletteFilter : options.rgbFilter,
               palette ? options.paletteLevel : options.rgbLevel, options.bandRows, name, parts);
  WrapBands(plan, parts);
  return parts;
}

// Gives back what a very large picture took.
void TrimKept() {
  keptFiltered.Trim();
  for (const std::unique_ptr<TBand>& band : keptBands) band->data.Trim();
}

}  // namespace

std::vector<std::uint8_t> EncodePngWith(const TDIB& picture, const TPngOptions& options,
                                        const std::string& name) {
  const TPngParts parts = EncodeParts(picture, options, name);
  std::vector<std::uint8_t> out;
  out.reserve(parts.head.size() + parts.size + parts.tail.size());
  out.insert(out.end(), parts.head.begin(), parts.head.end());
  out.insert(out.end(), parts.zlibHead, parts.zlibHead + 2);
  for (const TBand* band : parts.bands)
    out.insert(out.end(), band->data.data(), band->data.data() + band->data.size());
  out.insert(out.end(), parts.adler, parts.adler + 4);
  out.insert(out.end(), parts.tail.begin(), parts.tail.end());
  TrimKept();
  return out;
}

namespace {

void WriteParts(const TPngParts& parts, const std::string& path) {
  WriteFileAtomically(path, [&](std::FILE* f) {
    auto put = [f](const std::uint8_t* data, std::size_t n) {
      return std::fwrite(data, 1, n, f) == n;
    };
    bool ok = put(parts.head.data(), parts.head.size()) && put(parts.zlibHead, 2);
    for (const TBand* band : parts.bands) ok = ok && put(band->data.data(), band->data.size());
    return ok && put(parts.adler, 4) && put(parts.tail.data(), parts.tail.size());
  });
}

}  // namespace

void WritePngWith(const TDIB& picture, const TPngOptions& options, const std::string& path) {
  WriteParts(EncodeParts(picture, options, path), path);
  TrimKept();
}

// The PNG of a picture still being made. A 24-bit picture becomes a palette PNG only when the
// whole picture has at most 256 colours, and the bit depth follows the count; bands go ahead
// with what the rows so far say, and those that the finished picture lays out otherwise are
// compressed again at the end.

struct TPngStream::TState {
  TState(const TDIB& p, std::string f) : picture(p), path(std::move(f)) {
    options.bandRows = kPngStreamBandRows;
  }
  const TDIB& picture;
  const std::string path;
  TPngOptions options;
  std::once_flag laidOut;
  bool early = false;    // bands go before Finish (8- and 24-bit pictures)
  bool indexed = false;  // 24-bit: palette indices made as bands go
  std::vector<std::size_t> starts;
  std::vector<TBand> bands;
  std::vector<int> layout;  // what each band was compressed as: palette bits, 24 for RGB, 0 not yet
  std::atomic<int> next{0};  // the next band to take
  TRowBytes indices;         // a 24-bit picture's indices, `width` apart, in the picture's order
  TColourIndex whole;
  std::atomic<int> joined{0};  // bands indexed into `whole`
  std::atomic<bool> overflow{false};

  int Bands() const { return static_cast<int>(bands.size()); }

  void LayOut() {
    const int bits = picture.BitCount();
    if (picture.Empty()) return;
    early = bits == 8 || bits == 24;
    indexed = bits == 24;
    TPngPlan plan;
    plan.height = static_cast<png_uint_32>(picture.Height());
    starts = BandStarts(plan, options.bandRows);
    bands = std::vector<TBand>(starts.size() - 1);
    layout.assign(bands.size(), 0);
    if (indexed) indices.Reset(static_cast<std::size_t>(picture.Width()) * picture.Height());
  }

  // Compresses band b as palette indices of `depth` bits, or as RGB (depth 24).
  void CompressAs(int b, int depth) {
    const std::size_t y0 = starts[b], y1 = starts[b + 1];
    const bool last = b + 1 == Bands();
    TPngPlan plan;
    if (!indexed) {
      PlanPng(picture, plan);
      CompressBand(plan, options.paletteFilter, options.paletteLevel, y0, y1, last, nullptr,
                   bands[b]);
    } else if (depth == 24) {
      PlanRgb(picture, plan);
      CompressBand(plan, options.rgbFilter, options.rgbLevel, y0, y1, last, nullptr, bands[b]);
    } else {
      const int w = picture.Width();
      plan.rowBytes = PackedRowBytes(static_cast<png_uint_32>(w), depth);
      thread_local TRowBytes packed;
      const std::size_t need = (plan.rowBytes + 1) * (y1 - y0);
      if (packed.size() < need) packed.Reset(need);
      PackRows(indices.data() + y0 * w, w, w, static_cast<int>(y1 - y0), depth, plan.rowBytes,
               packed.data());
      CompressBand(plan, PNG_FILTER_VALUE_NONE, options.paletteLevel, y0, y1, last, packed.data(),
                   bands[b]);
    }
    layout[b] = indexed ? depth : 8;
  }

  // Band b's layout as the rows so far say. Bands are indexed one after the other in the order
  // of their rows, straight into the picture's table, so each index is the picture's at once
  // (the rows of a band are made long after the band before it was indexed).
  int IndexInTurn(int b) {
    for (int now; (now = joined.load(std::memory_order_acquire)) != b;) joined.wait(now);
    struct TNextTurn {  // however this band ends
      std::atomic<int>& joined;
      int next;
      ~TNextTurn() {
        joined.store(next, std::memory_order_release);
        joined.notify_all();
      }
    } turn{joined, b + 1};
    if (overflow) return 24;
    if (IndexRows(picture, static_cast<int>(starts[b]), static_cast<int>(starts[b + 1]),
                  indices.data(), picture.Width(), whole))
      return PaletteDepth(whole.Colours().size());
    overflow = true;
    return 24;
  }

  void Compress(int b) { CompressAs(b, indexed ? IndexInTurn(b) : 8); }

  // Takes the next band when its rows are final; false when there is none.
  bool TakeBand(std::size_t rowsFinal) {
    int b = next.load();
    while (b < Bands() && starts[b + 1] <= rowsFinal)
      if (next.compare_exchange_weak(b, b + 1)) {
        Compress(b);
        return true;
      }
    return false;
  }
};

TPngStream::TPngStream(const TDIB& picture, std::string path)
    : state_(std::make_unique<TState>(picture, std::move(path))) {}

TPngStream::~TPngStream() = default;

void TPngStream::RowsFinal(int rows) {
  TState& s = *state_;
  std::call_once(s.laidOut, [&] { s.LayOut(); });
  if (s.early && rows > 0) s.TakeBand(static_cast<std::size_t>(rows));
}

void TPngStream::Finish() {
  TState& s = *state_;
  if (s.picture.Empty()) throw TFileError(s.path, "picture has no pixels");
  std::call_once(s.laidOut, [&] { s.LayOut(); });
  // With no band gone ahead, one band per thread does better (the palette indexed in parallel).
  if (!s.early || s.next.load() == 0) return WritePngWith(s.picture, TPngOptions{}, s.path);
  const std::size_t all = static_cast<std::size_t>(s.picture.Height());
  const std::size_t rowWork = s.picture.WidthBytes() * (all - s.starts[s.next.load()]);
  TFirstError error;
  RunOnTeam(RowThreads(rowWork), [&](int) {
    error.Run([&] {
      while (s.TakeBand(all)) {
      }
    });
  });
  error.Rethrow();
  // The layout of the whole picture; bands laid out otherwise go again.
  TPngPlan plan;
  if (s.indexed && !s.overflow) {
    plan.width = static_cast<png_uint_32>(s.picture.Width());
    plan.height = static_cast<png_uint_32>(s.picture.Height());
    plan.depth = PaletteDepth(s.whole.Colours().size());
    plan.rowBytes = PackedRowBytes(plan.width, plan.depth);
    SetPalette(plan, s.whole.Colours().data(), static_cast<int>(s.whole.Colours().size()));
  } else if (s.indexed) {  // more than 256 colours
    PlanRgb(s.picture, plan);
  } else {
    PlanPng(s.picture, plan);  // 8 bits: the table
  }
  const int final = plan.colorType == PNG_COLOR_TYPE_RGB ? 24 : s.indexed ? plan.depth : 8;
  std::vector<int> again;
  for (int b = 0; b < s.Bands(); ++b)
    if (s.layout[b] != final) again.push_back(b);
  ForEachRow(static_cast<int>(again.size()), s.picture.WidthBytes() * kPngStreamBandRows,
             [&](int i) { s.CompressAs(again[i], final); });
  TPngParts parts;
  for (const TBand& band : s.bands) parts.bands.push_back(&band);
  JoinBands(s.path, parts);
  WrapBands(plan, parts);
  WriteParts(parts, s.path);
}
