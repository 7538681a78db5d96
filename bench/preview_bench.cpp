// What the main window does with a finished stereogram before the user sees it: scale it into the
// preview buffer and turn that into a paintable image.
#include <benchmark/benchmark.h>

#include <cmath>

#include "dotweave/live_preview.h"
#include "engine/masks/fit_mask.h"
#include "engine/pipeline/pipeline.h"
#include "platform/color.h"
#include "shared/ui/preview_box.h"

namespace {

TDIB Noise(int width, int height, int bits) {
  TDIB picture;
  if (bits == 8) picture.SetColorTable(HalftonePalette());
  picture.SetSize(width, height, bits);
  std::uint32_t seed = 1;
  for (std::size_t i = 0; i < picture.Size(); ++i) {
    seed = seed * 134775813u + 1u;
    picture.Bits()[i] = static_cast<std::uint8_t>(seed >> 24);
  }
  return picture;
}

// args: width, height, bits; the buffer is the picture's size up to a 1920x1080 screen.
void BM_PreviewOfOutput(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const int bits = static_cast<int>(state.range(2));
  const TDIB out = Noise(w, h, bits);
  const int pw = h > 1080 ? 1920 : w, ph = h > 1080 ? h * 1920 / w : h;
  TDIB buffer;
  if (bits == 8) buffer.SetColorTable(out.ColorTable());
  buffer.SetSize(pw, ph, bits);
  for (auto _ : state) {
    StretchCopy(out, buffer, 0, 0, pw, ph);
    QImage image = ImageOfDIB(buffer);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetLabel(std::to_string(pw) + "x" + std::to_string(ph));
}
BENCHMARK(BM_PreviewOfOutput)
    ->Args({640, 480, 24})
    ->Args({1024, 768, 24})
    ->Args({1024, 768, 8})
    ->Args({4000, 3000, 24})
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// What the live preview's worker does for one change of a control: fit the mask read before,
// render the stereogram (random dots of 16 colours) and scale it into a 1280x720 preview buffer.
// args: width, height, oversampling.
void BM_LivePreviewRender(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  TDIB mask;
  mask.SetColorTable(GreyRamp());
  mask.SetSize(w, h, 8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = (x - w / 2.0) / (h * 0.4), dy = (y - h / 2.0) / (h * 0.4);
      const double r2 = dx * dx + dy * dy;
      mask.ScanLine(y)[x] = r2 < 1 ? static_cast<std::uint8_t>(255 * std::sqrt(1 - r2)) : 0;
    }
  TStereoParams p;
  p.PWidth = w;
  p.PHeight = h;
  p.Oversampling = static_cast<int>(state.range(2));
  p.Randm = true;
  p.Base = AutoBaseFor(w);
  p.Colors.clear();
  for (int i = 0; i < 16; ++i) p.Colors.push_back(static_cast<TColor>(i * 0x0F0F0F));
  TRandom random;
  int depth = 0;
  TEngine engine;  // the worker keeps its engine, so its pictures' memory is reused
  for (auto _ : state) {
    engine.Params = p;
    engine.Params.DDepth = 20 + depth++ % 60;  // a new setting each time, as a spin gives
    engine.Random = random;
    engine.MaskImage = mask;
    RenderLoaded(engine);
    TDIB buffer;
    FillPreviewBuffer(engine.OutputImage, engine.PatternImage, 24, {1280, 720}, buffer);
    benchmark::DoNotOptimize(buffer.Bits());
  }
}
BENCHMARK(BM_LivePreviewRender)
    ->Args({1280, 720, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(false);

}  // namespace
