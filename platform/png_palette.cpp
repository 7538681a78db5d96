#include "platform/png_palette.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/parallel_rows.h"

namespace {

// Packs one row of byte indices into `Depth` bits per pixel, high bits first.
template <int Depth>
void PackRow(const std::uint8_t* src, std::uint8_t* dst, int width) {
  constexpr int kPerByte = 8 / Depth;
  const int whole = width / kPerByte;
  for (int i = 0; i < whole; ++i, src += kPerByte) {
    int byte = 0;
    for (int k = 0; k < kPerByte; ++k) byte = (byte << Depth) | src[k];
    dst[i] = static_cast<std::uint8_t>(byte);
  }
  const int rest = width - whole * kPerByte;
  if (rest == 0) return;
  int byte = 0;
  for (int k = 0; k < kPerByte; ++k) byte = (byte << Depth) | (k < rest ? src[k] : 0);
  dst[whole] = static_cast<std::uint8_t>(byte);
}

}  // namespace

int PaletteDepth(std::size_t count) {
  if (count <= 2) return 1;
  if (count <= 4) return 2;
  if (count <= 16) return 4;
  return 8;
}

// Forward is safe in place: a packed row never starts after its source row, and inside a row
// the writes trail the reads.
void PackRows(const std::uint8_t* indices, std::size_t stride, int width, int rows, int depth,
              std::size_t rowBytes, std::uint8_t* out) {
  for (int y = 0; y < rows; ++y, indices += stride, out += rowBytes + 1) {
    out[0] = 0;  // filter type: none
    if (depth == 8) std::memmove(out + 1, indices, static_cast<std::size_t>(width));
    if (depth == 4) PackRow<4>(indices, out + 1, width);
    if (depth == 2) PackRow<2>(indices, out + 1, width);
    if (depth == 1) PackRow<1>(indices, out + 1, width);
  }
}

void SetPalette(TPngPlan& plan, const TColor* colours, int count) {
  plan.paletteSize = count;
  for (int i = 0; i < count; ++i)
    plan.palette[i] = png_color{static_cast<png_byte>(ColorR(colours[i])),
                                static_cast<png_byte>(ColorG(colours[i])),
                                static_cast<png_byte>(ColorB(colours[i]))};
}

bool IndexRows(const TDIB& picture, int y0, int y1, std::uint8_t* indices, std::size_t stride,
               TColourIndex& index) {
  const int w = picture.Width();
  std::uint32_t last = 0xFFFFFFFFu;
  int lastIndex = 0;
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* p = picture.ScanLine(y);
    std::uint8_t* out = indices + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < w; ++x, p += 3) {
      std::uint32_t bgr;
      if (x + 1 < w) {  // one 4-byte load; the byte past the pixel is still inside the row
        std::memcpy(&bgr, p, 4);
        bgr &= 0xFFFFFF;
      } else {
        bgr = p[0] | (p[1] << 8) | (p[2] << 16);
      }
      if (bgr != last) {  // random dots come in runs: skip the lookup inside a run
        lastIndex = index.Find(bgr);
        if (lastIndex < 0) return false;
        last = bgr;
      }
      out[x] = static_cast<std::uint8_t>(lastIndex);
    }
  }
  return true;
}

namespace {

// Adds a band's colours to the picture's (`whole`, bands in order of their rows) and gives each
// band index its index in the picture; false past 256 colours.
bool JoinColours(TColourIndex& whole, const TColourIndex& band, std::uint8_t remap[256]) {
  const std::vector<TColor>& own = band.Colours();
  for (std::size_t i = 0; i < own.size(); ++i) {
    const TColor c = own[i];
    const int at = whole.Find(ColorB(c) | ColorG(c) << 8 | ColorR(c) << 16);
    if (at < 0) return false;
    remap[i] = static_cast<std::uint8_t>(at);
  }
  return true;
}

// Rows [y0, y1) of `width` indices, `stride` apart, through `remap`.
void RemapRows(std::uint8_t* indices, std::size_t stride, int width, int y0, int y1,
               const std::uint8_t remap[256]) {
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* row = indices + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x) row[x] = remap[row[x]];
  }
}

}  // namespace

// Bands of rows are indexed on their own threads, then joined in band order: a colour new to
// the whole picture gets the next entry, so the table is the one a single pass would make.
bool IndexColours(const TDIB& picture, std::uint8_t* indices, std::vector<TColor>& colours,
                  std::size_t stride, std::size_t offset) {
  const int w = picture.Width(), h = picture.Height();
  std::uint8_t* first = indices + offset;
  const std::size_t rowWork = 3 * static_cast<std::size_t>(w);
  const int bands = RowBands(h, rowWork);
  std::vector<TColourIndex> parts(static_cast<std::size_t>(bands));
  std::vector<char> ok(static_cast<std::size_t>(bands), 0);
  ForBands(bands, h, [&](int b, int y0, int y1) {
    // The bytes around each row's indices, so that no byte is left unwritten.
    for (int y = y0; y < y1; ++y) {
      std::uint8_t* row = indices + static_cast<std::size_t>(y) * stride;
      std::memset(row, 0, offset);
      std::memset(row + offset + w, 0, stride - offset - w);
    }
    ok[b] = IndexRows(picture, y0, y1, first, stride, parts[b]);
  });
  if (std::find(ok.begin(), ok.end(), 0) != ok.end()) return false;
  TColourIndex whole;
  std::vector<std::array<std::uint8_t, 256>> remap(static_cast<std::size_t>(bands));
  for (int b = 0; b < bands; ++b)
    if (!JoinColours(whole, parts[b], remap[b].data())) return false;
  // The first band's entries are already the whole picture's.
  ForBands(bands, h, [&](int b, int y0, int y1) {
    if (b > 0) RemapRows(first, stride, w, y0, y1, remap[b].data());
  });
  colours = std::move(whole.Colours());
  return true;
}

void PlanPng(const TDIB& picture, TPngPlan& plan) {
  plan.width = static_cast<png_uint_32>(picture.Width());
  plan.height = static_cast<png_uint_32>(picture.Height());
  if (picture.BitCount() == 8) {
    plan.source = &picture;
    plan.rowBytes = plan.width;
    TColor colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = ColorOf(picture.ColorTable()[i]);
    SetPalette(plan, colours, 256);
    return;
  }
  if (picture.BitCount() != 24) plan.converted = picture.ToTrueColor();
  plan.source = picture.BitCount() == 24 ? &picture : &plan.converted;
  std::vector<TColor> colours;
  // Indices land one byte into rows of width + 1, the filter byte's place, and are packed there.
  const std::size_t stride = static_cast<std::size_t>(plan.width) + 1;
  plan.packed.Reset(stride * plan.height);
  if (IndexColours(*plan.source, plan.packed.data(), colours, stride, 1)) {
    plan.depth = PaletteDepth(colours.size());
    plan.rowBytes = PackedRowBytes(plan.width, plan.depth);
    PackRows(plan.packed.data() + 1, stride, picture.Width(), picture.Height(), plan.depth,
             plan.rowBytes, plan.packed.data());
    plan.packed.Shrink((plan.rowBytes + 1) * plan.height);
    SetPalette(plan, colours.data(), static_cast<int>(colours.size()));
    return;
  }
  plan.packed.clear();
  PlanRgb(*plan.source, plan);
}

void PlanRgb(const TDIB& picture, TPngPlan& plan) {
  plan.width = static_cast<png_uint_32>(picture.Width());
  plan.height = static_cast<png_uint_32>(picture.Height());
  plan.source = &picture;
  plan.colorType = PNG_COLOR_TYPE_RGB;
  plan.rowBytes = static_cast<std::size_t>(plan.width) * 3;
}
