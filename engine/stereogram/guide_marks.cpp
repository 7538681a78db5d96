#include "engine/stereogram/guide_marks.h"

#include <algorithm>
#include <cstring>

namespace {

int Lightness(const TRGBQuad& q) { return 299 * q.rgbRed + 587 * q.rgbGreen + 114 * q.rgbBlue; }

// The lightest and darkest entries of an 8-bit picture's table, the first of equals.
void Extremes(const TColorTable& table, std::uint8_t& light, std::uint8_t& dark) {
  light = dark = 0;
  for (int i = 1; i < 256; ++i) {
    if (Lightness(table[i]) > Lightness(table[light])) light = static_cast<std::uint8_t>(i);
    if (Lightness(table[i]) < Lightness(table[dark])) dark = static_cast<std::uint8_t>(i);
  }
}

// True where the mark centred on pixel (cx, cy) covers the centre of pixel (x, y), so a mark is
// symmetric about its centre pixel. Triangles point down, to the picture.
bool Covers(TGuideMarks marks, int size, int cx, int cy, int x, int y) {
  const double dx = x - cx, dy = y - cy, r = size / 2.0;
  if (marks == TGuideMarks::Dots) return dx * dx + dy * dy <= r * r;
  // Top edge at cy - r, tip at cy + r: the half width shrinks from r to 0 downwards.
  if (dy < -r || dy > r) return false;
  const double half = r * (r - dy) / (2 * r);
  return dx >= -half && dx <= half;
}

void Paint(TDIB& picture, int x, int y, std::uint8_t index, int gray) {
  std::uint8_t* row = picture.ScanLine(y);
  if (picture.BitCount() == 8)
    row[x] = index;
  else
    std::memset(row + 3 * x, gray, 3);
}

}  // namespace

TGuideBand GuideBandFor(int width, int period) {
  TGuideBand band;
  band.period = period;
  band.size = std::clamp(period / 8, 4, 32);
  band.height = 3 * band.size;
  band.left = width / 2 - period / 2;
  return band;
}

void AddGuideMarks(TDIB& picture, TGuideMarks marks, int period) {
  if (marks == TGuideMarks::None || picture.Empty() || period < 2) return;
  if (picture.BitCount() != 8 && picture.BitCount() != 24) return;
  const TGuideBand band = GuideBandFor(picture.Width(), period);
  TDIB out;
  out.SetColorTable(picture.ColorTable());
  out.SetSize(picture.Width(), picture.Height() + band.height, picture.BitCount());
  for (int y = 0; y < picture.Height(); ++y)
    std::memcpy(out.ScanLine(y + band.height), picture.ScanLine(y), picture.WidthBytes());
  std::uint8_t light = 0, dark = 0;
  if (out.BitCount() == 8) Extremes(out.ColorTable(), light, dark);
  for (int y = 0; y < band.height; ++y)
    for (int x = 0; x < out.Width(); ++x) Paint(out, x, y, light, 255);
  const int cy = band.height / 2;
  for (int cx : {band.left, band.left + band.period})
    for (int y = 0; y < band.height; ++y)
      for (int x = std::max(0, cx - band.size); x <= std::min(out.Width() - 1, cx + band.size); ++x)
        if (Covers(marks, band.size, cx, cy, x, y)) Paint(out, x, y, dark, 0);
  picture = std::move(out);
}
