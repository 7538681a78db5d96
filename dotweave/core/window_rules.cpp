/*
 * Window-free rules of the main window: command enabling from a few flags, the preview buffer and
 * full-screen sizes, the type and name a save writes, and the placement in section "window".
 * WritePlacement stores right and bottom in "NormPos"; ReadPlacement turns them back into width
 * and height and rejects bounds UsableWindowBounds refuses. No function keeps state between calls.
 */
#include "dotweave/core/window_rules.h"

#include <cstdint>
#include <cstdio>

#include "engine/pairs/pair_output.h"
#include "platform/atomic_file.h"
#include "platform/window_bounds.h"

namespace {

const char kWindowSection[] = "window";
const int kShowNormal = 1;
const int kShowMaximized = 3;
// "left,top,right,bottom": exactly four integers.
bool ParseBounds(const std::string& text, int (&bounds)[4]) {
  // Each of the first three fields must end at a comma and the fourth must not: "1,2,3" fails at
  // the fourth, "1,2,3,4,5" because the fourth finds a comma.
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t comma = text.find(',', start);
    const bool last = i == 3;
    if (last != (comma == std::string::npos)) return false;
    const std::size_t length = last ? std::string::npos : comma - start;
    if (!TIniFile::ParseInteger(text.substr(start, length), bounds[i])) return false;
    start = comma + 1;
  }
  return true;
}

}  // namespace

bool RandomDotsForMask(TStereoParams& params) {
  // Any of: random dots already on, pair output, an existing texture file, or no existing mask
  // file leaves the settings as they are.
  if (params.Randm || IsPairOutput(params) || FileExists(params.FonFileName) ||
      !FileExists(params.MaskFileName))
    return false;
  params.Randm = true;
  return true;
}

TCommandState UpdateCommandState(const TCommandInputs& in) {
  TCommandState state;
  state.SpExport = in.Randm || in.TextureFileExists;
  state.RandomDotColors = in.Randm;
  state.Texture = !in.Randm;
  state.Blending = in.OutputBitCount == 24;
  // Running needs what exporting needs plus an existing mask.
  state.SpRun = state.SpExport && in.MaskFileExists;
  return state;
}

TPixelSize PreviewBufferSize(int w, int h, int aw, int ah, int sw, int sh) {
  const std::int64_t W = w, H = h;  // the products overflow 32 bits for large pictures
  // Compares the aspects w/h and aw/ah by cross-multiplying. Example: 2000x1000 in 400x300 on
  // 1280x800 is the wide case; height 1000 exceeds 800, so the result is 1280 by 1000*1280/2000 =
  // 640.
  if (W * ah >= H * aw) {
    if (h > sh && w > 0) return {sw, static_cast<int>(H * sw / W)};
  } else if (w > sw && h > 0) {
    return {static_cast<int>(W * sh / H), sh};
  }
  return {w, h};
}

TPixelSize FullScreenMode(int width, int height) {
  // Each side is tested separately: 800x600 stays 800x600, 801x100 needs 1024x768.
  if (width > 800 || height > 600) return {1024, 768};
  if (width > 640 || height > 480) return {800, 600};
  return {640, 480};
}

bool ReadPlacement(const TIniFile& ini, TWindowPlacement& placement) {
  int b[4] = {};
  if (!ParseBounds(ini.ReadString(kWindowSection, "NormPos", ""), b)) return false;
  // Computed in long long so that right minus left cannot overflow an int before the bounds check.
  const long long width = static_cast<long long>(b[2]) - b[0];
  const long long height = static_cast<long long>(b[3]) - b[1];
  if (!UsableWindowBounds(b[0], b[1], width, height)) return false;
  placement.Left = b[0];
  placement.Top = b[1];
  placement.Width = static_cast<int>(width);
  placement.Height = static_cast<int>(height);
  // Any "ShowCmd" other than 3, or a missing one, restores a normal window.
  placement.Maximized = ini.ReadInteger(kWindowSection, "ShowCmd", kShowNormal) == kShowMaximized;
  return true;
}

void WritePlacement(TIniFile& ini, const TWindowPlacement& p) {
  char normPos[64];
  std::snprintf(normPos, sizeof normPos, "%d,%d,%lld,%lld", p.Left, p.Top,
                static_cast<long long>(p.Left) + p.Width, static_cast<long long>(p.Top) + p.Height);
  TIniFile::TBatch batch(ini);
  ini.WriteInteger(kWindowSection, "Flags", 0);
  ini.WriteInteger(kWindowSection, "ShowCmd", p.Maximized ? kShowMaximized : kShowNormal);
  ini.WriteInteger(kWindowSection, "PixelsPerInch", 96);
  ini.WriteString(kWindowSection, "MinMaxPos", "-1,-1,-1,-1");
  ini.WriteString(kWindowSection, "NormPos", normPos);
}

TSaveTarget SaveTarget(const std::string& fileName, int filterIndex) {
  static const TPictureFormat kTypes[] = {TPictureFormat::Bmp, TPictureFormat::Jpeg,
                                          TPictureFormat::Png};
  const TPictureFormat named = PictureFormatOfName(fileName);
  // An extension of a writable type wins over the dialog's choice and sets the filter index to
  // that type's 1-based position.
  for (int i = 0; i < 3; ++i)
    if (kTypes[i] == named) return {fileName, named, i + 1};
  // A filter index outside 1..3 falls back to BMP.
  const int index = filterIndex >= 1 && filterIndex <= 3 ? filterIndex : kSaveBmp;
  const TPictureFormat chosen = kTypes[index - 1];
  return {fileName + DefaultExtension(chosen), chosen, index};
}
