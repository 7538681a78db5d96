/*
 * Shared helpers for the renderer tests. A host records status texts, progress positions, message
 * pumps and previews, and can run a callback on each pump. Put and Fill write pixel values into 8-
 * or 24-bit pictures. SetPictures then builds the mask, pattern strip and output in the shapes the
 * pipeline leaves them, from Settings parameters that turn random dots off.
 */
#pragma once
// Small pictures and a recording host for the renderer's tests.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "platform/palette.h"

namespace render_fixture {

struct TRecordingHost : TRenderHost {
  std::vector<std::string> status;  // "panel:text" in order
  std::vector<int> progress;
  // Holds the latest text of each panel. Panel numbers outside 0 to 2 would index past the array.
  std::string panel[3];
  int pumps = 0;
  int previews = 0;
  bool animationOpen = false;
  // Called with the count of earlier pumps, so the first pump passes 0.
  std::function<void(int pump)> onPump;

  void SetStatusText(int p, const std::string& text) override {
    panel[p] = text;
    status.push_back(std::to_string(p) + ":" + text);
  }
  void SetProgress(int position) override { progress.push_back(position); }
  void ProcessMessages() override {
    if (onPump) onPump(pumps);
    ++pumps;
  }
  void LockCommands(bool) override {}
  void ShowPreview() override { ++previews; }
  bool AnimationDialogOpen() const override { return animationOpen; }
  // Angle brackets mark every text that went through the localizer, so tests can see which ones
  // were translated.
  std::string Localize(const std::string& text) override { return "<" + text + ">"; }
};

using TPixelFn = std::function<std::uint32_t(int x, int y)>;

// 24-bit: a colour value; 8-bit: an index.
inline void Put(TDIB& dib, int x, int y, std::uint32_t v) {
  std::uint8_t* row = dib.ScanLine(y);
  if (dib.BitCount() == 8) {
    // For 8-bit pictures only the low byte of v is kept, as a palette index.
    row[x] = static_cast<std::uint8_t>(v);
  } else {
    // 24-bit scan lines store blue, green, red, in that order.
    row[3 * x] = static_cast<std::uint8_t>(ColorB(v));
    row[3 * x + 1] = static_cast<std::uint8_t>(ColorG(v));
    row[3 * x + 2] = static_cast<std::uint8_t>(ColorR(v));
  }
}

inline void Fill(TDIB& dib, const TPixelFn& f) {
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = 0; x < dib.Width(); ++x) Put(dib, x, y, f(x, y));
}

// The pictures as the pipeline leaves them: fitted 8-bit mask, pattern strip, and an output of
// the stereogram's size carrying the pattern's table.
inline void SetPictures(TEngine& e, const TPixelFn& depth, const TPixelFn& pattern,
                        const TColorTable& table = GreyRamp()) {
  const TStereoParams& p = e.Params;
  // Each picture is reset and given its table before SetSize. The mask always gets the grey ramp
  // as an 8-bit picture, whatever table the pattern and output use.
  e.MaskImage = TDIB();
  e.MaskImage.SetColorTable(GreyRamp());
  e.MaskImage.SetSize(p.PWidth, p.PHeight, 8);
  Fill(e.MaskImage, depth);
  e.PatternImage = TDIB();
  e.PatternImage.SetColorTable(table);
  // The strip is Base pixels wide and PHeight high, not oversampled.
  e.PatternImage.SetSize(p.Base, p.PHeight, p.BitRate);
  Fill(e.PatternImage, pattern);
  e.OutputImage = TDIB();
  e.OutputImage.SetColorTable(table);
  e.OutputImage.SetSize(p.PWidth, p.PHeight, p.BitRate);
}

// A pattern whose every pixel differs from its neighbours in the strip.
inline std::uint32_t Varied(int x, int y) {
  // Each channel changes with x at a different rate, so neighbouring strip pixels never share a
  // colour.
  return MakeColor(x * 5 + y, 255 - x * 3, (x * 37 + y * 11) % 256);
}

inline std::uint32_t Sphere(int x, int y, int w, int h) {
  // An ellipse centred in the picture, with horizontal radius w / 3 and vertical radius h / 2.5.
  // Depth is 255 at the centre and falls to 0 at the rim and outside it.
  const double dx = (x - w / 2.0) / (w / 3.0), dy = (y - h / 2.0) / (h / 2.5);
  const double r2 = dx * dx + dy * dy;
  return r2 >= 1 ? 0 : static_cast<std::uint32_t>(255 * std::sqrt(1 - r2));
}

inline TStereoParams Settings(int width, int height, int base, int ov, int algorithm,
                              int bits = 24) {
  TStereoParams p;
  p.PWidth = width;
  p.PHeight = height;
  p.Base = base;
  p.Oversampling = ov;
  p.Algorithm = algorithm;
  p.BitRate = bits;
  // DDepth 20 is the default divisor. Tests that need another value overwrite it after this call.
  p.DDepth = 20;
  p.Randm = false;
  return p;
}

}  // namespace render_fixture
