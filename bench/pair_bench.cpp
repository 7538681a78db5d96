// Stereo pairs from a depth mask and a picture at 1920 x 1080: the two views, the layouts, and
// the whole way from the files' pictures to a side-by-side pair.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench_threads.h"
#include "engine/pairs/pair_layouts.h"
#include "engine/pairs/view_synthesis.h"

namespace {

constexpr int kW = 1920, kH = 1080;

// A dome with a near box standing on it: smooth slopes and sharp edges that open holes.
TDIB SceneMask(bool deep) {
  TDIB d;
  d.SetColorTable(GreyRamp());
  d.SetSize(kW, kH, deep ? 24 : 8);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double dx = (x - kW / 2.0) / kW, dy = (y - kH / 2.0) / kH;
      int v = std::max(0, static_cast<int>(65535 * (0.8 - 3 * (dx * dx + dy * dy))));
      if (std::abs(dx) < 0.1 && std::abs(dy) < 0.15) v = 65535;
      if (deep) {
        std::uint8_t* p = d.ScanLine(y) + 3 * x;
        p[0] = static_cast<std::uint8_t>(v & 255);
        p[1] = p[2] = static_cast<std::uint8_t>(v >> 8);
      } else {
        d.ScanLine(y)[x] = static_cast<std::uint8_t>(v >> 8);
      }
    }
  return d;
}

// Photo-like colours: smooth with fine detail.
TDIB ScenePicture() {
  TDIB d;
  d.SetSize(kW, kH, 24);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      std::uint8_t* p = d.ScanLine(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(x / 8 + (x * y) % 7);
      p[1] = static_cast<std::uint8_t>(y / 5 + (x ^ y) % 5);
      p[2] = static_cast<std::uint8_t>(128 + 100 * std::sin(x * 0.01 + y * 0.02));
    }
  return d;
}

const TViewSource& Source(bool deep) {
  static const TDIB picture = ScenePicture();
  static const TViewSource grey =
      MakeViewSource(SceneMask(false), TMaskDepth::kGrey8, picture, kW, kH, 100);
  static const TViewSource packed =
      MakeViewSource(SceneMask(true), TMaskDepth::kPacked16, picture, kW, kH, 100);
  return deep ? packed : grey;
}

const TViewParams kParams{StereoStrength(TStereoParams{}), 30};

// Args: 16-bit depths, threads (0: every core). The two views of a pair from a fitted source.
void BM_PairViews(benchmark::State& state) {
  const TViewSource& source = Source(state.range(0) != 0);
  const TBenchThreads threads(state.range(1));
  for (auto _ : state) {
    TStereoViews v = SynthesizePair(source, kParams);
    benchmark::DoNotOptimize(v.Left.Bits());
  }
}
BENCHMARK(BM_PairViews)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Args: layout, threads. The views and the picture of a still layout.
void BM_PairPicture(benchmark::State& state) {
  const TViewSource& source = Source(false);
  const TBenchThreads threads(state.range(1));
  const auto layout = static_cast<TPairLayout>(state.range(0));
  state.SetLabel(PairLayoutName(layout));
  for (auto _ : state) {
    TDIB out = MakePairPicture(source, kParams, layout);
    benchmark::DoNotOptimize(out.Bits());
  }
}
BENCHMARK(BM_PairPicture)
    ->ArgsProduct({{static_cast<long>(TPairLayout::kCross),
                    static_cast<long>(TPairLayout::kAnaglyph)},
                   {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Args: threads. From the pictures as read (mask and photo of the frame's size) to a cross pair.
void BM_PairFromPictures(benchmark::State& state) {
  static const TDIB mask = SceneMask(false), picture = ScenePicture();
  const TBenchThreads threads(state.range(0));
  for (auto _ : state) {
    const TViewSource s = MakeViewSource(mask, TMaskDepth::kGrey8, picture, kW, kH, 100);
    TDIB out = MakePairPicture(s, kParams, TPairLayout::kCross);
    benchmark::DoNotOptimize(out.Bits());
  }
}
BENCHMARK(BM_PairFromPictures)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
