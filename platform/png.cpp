#include "platform/png.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/codec_common.h"
#include "platform/errors.h"
#include "platform/input_file.h"
#include "platform/png_palette.h"  // EncodePngWith, WritePngWith

// libpng reports errors by longjmp to the stage function that armed png_jmpbuf. Stage functions
// hold no objects with destructors; buffers are made by their callers.

namespace {

struct TPngIo {
  std::FILE* file = nullptr;
  char message[200] = "";
};

void OnError(png_structp png, png_const_charp text) {
  auto* io = static_cast<TPngIo*>(png_get_error_ptr(png));
  std::snprintf(io->message, sizeof io->message, "%s", text);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadData(png_structp png, png_bytep dst, std::size_t count) {
  auto* io = static_cast<TPngIo*>(png_get_io_ptr(png));
  if (std::fread(dst, 1, count, io->file) != count) png_error(png, "truncated file");
}

struct TPngHandle {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~TPngHandle() { png_destroy_read_struct(&png, &info, nullptr); }
};

struct TReadLayout {
  png_uint_32 width = 0, height = 0;
  int colorType = 0, depth = 0, channels = 0, passes = 1;
  bool interlaced = false;
  std::size_t rowBytes = 0;
  TColorTable table{};
};

// The header: what the file declares, before anything as large as a row is allocated.
bool ReadHeader(TPngHandle& h, TPngIo& io, TReadLayout& l) {
  if (setjmp(png_jmpbuf(h.png))) return false;
  png_set_read_fn(h.png, &io, ReadData);
  png_set_sig_bytes(h.png, 8);
  // Our own limits, with our own message, apply to the declared size before the rows are made.
  png_set_user_limits(h.png, 0x7fffffff, 0x7fffffff);
  png_read_info(h.png, h.info);
  l.width = png_get_image_width(h.png, h.info);
  l.height = png_get_image_height(h.png, h.info);
  l.colorType = png_get_color_type(h.png, h.info);
  l.depth = png_get_bit_depth(h.png, h.info);
  l.channels = png_get_channels(h.png, h.info);
  l.interlaced = png_get_interlace_type(h.png, h.info) != PNG_INTERLACE_NONE;
  return true;
}

// The reading transforms, and the layout of the rows they give.
bool ReadInfo(TPngHandle& h, TReadLayout& l) {
  if (setjmp(png_jmpbuf(h.png))) return false;
  if (l.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_set_packing(h.png);
    png_colorp plte = nullptr;
    int count = 0;
    if (png_get_PLTE(h.png, h.info, &plte, &count) & PNG_INFO_PLTE)
      for (int i = 0; i < std::min(count, 256); ++i)
        l.table[i] = TRGBQuad{plte[i].blue, plte[i].green, plte[i].red, 0};
  } else if (png_get_bit_depth(h.png, h.info) < 8) {
    png_set_expand_gray_1_2_4_to_8(h.png);
  }
  l.passes = png_set_interlace_handling(h.png);
  png_read_update_info(h.png, h.info);
  l.width = png_get_image_width(h.png, h.info);
  l.height = png_get_image_height(h.png, h.info);
  l.depth = png_get_bit_depth(h.png, h.info);
  l.channels = png_get_channels(h.png, h.info);
  l.rowBytes = png_get_rowbytes(h.png, h.info);
  return true;
}

// Rows land in `raw` (one row, or every row when interlaced); rows are converted as they come.
bool ReadRows(TPngHandle& h, const TReadLayout& l, std::uint8_t* raw, png_bytepp rows,
              void (*convert)(const TReadLayout&, const std::uint8_t*, TDIB&, int), TDIB& out) {
  if (setjmp(png_jmpbuf(h.png))) return false;
  if (l.passes > 1) {
    png_read_image(h.png, rows);
  } else {
    for (png_uint_32 y = 0; y < l.height; ++y) {
      png_read_row(h.png, raw, nullptr);
      convert(l, raw, out, static_cast<int>(y));
    }
  }
  png_read_end(h.png, nullptr);
  return true;
}

// 16-bit samples are big-endian; scaled to 8 bits with rounding.
inline std::uint8_t Sample(const std::uint8_t* p, int depth) {
  if (depth == 8) return p[0];
  const std::uint32_t v = (p[0] << 8) | p[1];
  return static_cast<std::uint8_t>((v * 255 + 32767) / 65535);
}

void ConvertRow(const TReadLayout& l, const std::uint8_t* src, TDIB& out, int y) {
  std::uint8_t* dst = out.ScanLine(y);
  const int w = static_cast<int>(l.width);
  const int step = l.channels * l.depth / 8, sample = l.depth / 8;
  if (l.colorType == PNG_COLOR_TYPE_PALETTE || (l.channels == 1 && l.depth == 8)) {
    std::memcpy(dst, src, static_cast<std::size_t>(w));  // indices, or 8-bit grey as is
  } else if (l.channels <= 2) {  // grey, grey + alpha
    for (int x = 0; x < w; ++x) dst[x] = Sample(src + x * step, l.depth);
  } else {  // RGB, RGBA
    for (int x = 0; x < w; ++x, dst += 3) {
      const std::uint8_t* p = src + x * step;
      dst[0] = Sample(p + 2 * sample, l.depth);
      dst[1] = Sample(p + sample, l.depth);
      dst[2] = Sample(p, l.depth);
    }
  }
}

// A 16-bit grey row with every sample kept: blue the low byte, green and red the high byte.
void ConvertDeepRow(const TReadLayout& l, const std::uint8_t* src, TDIB& out, int y) {
  std::uint8_t* dst = out.ScanLine(y);
  const int w = static_cast<int>(l.width), step = 2 * l.channels;
  for (int x = 0; x < w; ++x, src += step, dst += 3) {
    dst[0] = src[1];
    dst[1] = dst[2] = src[0];
  }
}

// Decodes as ReadPngFromMemory, or with `deepGrey` as ReadPngDeepGrey (empty for other kinds).
TDIB DecodePng(std::FILE* file, const std::string& name, bool deepGrey) {
  png_byte signature[8];
  if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0)
    throw TFileError(name, "not a PNG file");
  TPngIo io{file, ""};
  TPngHandle h;
  h.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
  if (h.png) h.info = png_create_info_struct(h.png);
  if (!h.png || !h.info) throw TFileError(name, "out of memory");
  TReadLayout l;
  if (!ReadHeader(h, io, l)) throw TFileError(name, io.message);
  const bool indexed = l.channels <= 2;
  if (deepGrey && (!indexed || l.depth != 16 || l.colorType == PNG_COLOR_TYPE_PALETTE)) return {};
  const int bits = indexed && !deepGrey ? 8 : 24;
  const auto convert = deepGrey ? ConvertDeepRow : ConvertRow;
  codec::CheckPictureSize(name, l.width, l.height, bits);
  // An interlaced picture is held whole as stored (up to 64 bits a pixel) before conversion.
  if (l.interlaced)
    codec::CheckPictureSize(name, l.width, l.height, l.channels * std::max(l.depth, 8));
  if (!ReadInfo(h, l)) throw TFileError(name, io.message);
  TDIB out;
  out.SetColorTable(l.colorType == PNG_COLOR_TYPE_PALETTE ? l.table : GreyRamp());
  out.SetSize(static_cast<int>(l.width), static_cast<int>(l.height), bits);
  const std::size_t rowsHeld = l.passes > 1 ? l.height : 1;
  std::vector<std::uint8_t> raw(l.rowBytes * rowsHeld);
  std::vector<png_bytep> rows(rowsHeld);
  for (std::size_t y = 0; y < rowsHeld; ++y) rows[y] = raw.data() + y * l.rowBytes;
  if (!ReadRows(h, l, raw.data(), rows.data(), convert, out)) throw TFileError(name, io.message);
  if (l.passes > 1)
    for (png_uint_32 y = 0; y < l.height; ++y) convert(l, rows[y], out, static_cast<int>(y));
  return out;
}

}  // namespace

TDIB ReadPngFromMemory(const std::uint8_t* data, std::size_t size, const std::string& name) {
  if (size == 0) throw TFileError(name, "empty file");
  const codec::TMemoryInput input(data, size);
  return DecodePng(input.Stream(), name, false);
}

std::vector<std::uint8_t> EncodePng(const TDIB& picture) {
  return EncodePngWith(picture, TPngOptions{}, "picture");
}

TDIB ReadPng(const std::string& path) {
  codec::TPictureInput input(path);
  return ReadPng(input);
}

TDIB ReadPng(TInputFile& input) { return DecodePng(input.Stream(), input.Path(), false); }

void WritePng(const TDIB& picture, const std::string& path) {
  WritePngWith(picture, TPngOptions{}, path);
}

TDIB ReadPngDeepGrey(const std::string& path) {
  const codec::TPictureInput input(path);
  return DecodePng(input.Stream(), path, true);
}
