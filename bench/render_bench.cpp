// Whole-stereogram renders at 1024 x 768 over a sphere, per oversampling, algorithm, bit depth
// and pattern kind (random dots made per render, or a given texture-like strip).
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench_threads.h"
#include "engine/stereogram/renderer.h"

namespace {

void SetUp(TEngine& e, int ov, int algorithm, int bits, bool randomDots) {
  TStereoParams& p = e.Params;
  p.PWidth = 1024;
  p.PHeight = 768;
  p.Base = 142;
  p.Oversampling = ov;
  p.Algorithm = algorithm;
  p.BitRate = bits;
  p.Randm = randomDots;
  p.DotNum = 240;
  p.Colors = {MakeColor(255, 255, 255), MakeColor(20, 40, 200), MakeColor(250, 200, 0)};

  e.MaskImage.SetColorTable(GreyRamp());
  e.MaskImage.SetSize(p.PWidth, p.PHeight, 8);
  for (int y = 0; y < p.PHeight; ++y)
    for (int x = 0; x < p.PWidth; ++x) {
      const double dx = (x - 512) / 300.0, dy = (y - 384) / 300.0, r2 = dx * dx + dy * dy;
      e.MaskImage.ScanLine(y)[x] = r2 >= 1 ? 0 : static_cast<std::uint8_t>(255 * std::sqrt(1 - r2));
    }

  // A texture-like strip: smooth waves plus a little grain, its own 256-entry table in 8-bit.
  TColorTable table{};
  for (int i = 0; i < 256; ++i) table[i] = QuadOf(MakeColor(i, (i * 3) % 256, 255 - i));
  e.PatternImage.SetColorTable(table);
  e.PatternImage.SetSize(p.Base, p.PHeight, bits);
  for (int y = 0; y < p.PHeight; ++y) {
    std::uint8_t* row = e.PatternImage.ScanLine(y);
    for (int x = 0; x < p.Base; ++x) {
      const int v = static_cast<int>(127 + 100 * std::sin(x * 0.2) * std::cos(y * 0.05)) +
                    ((x * 7919 + y * 104729) % 23);
      if (bits == 8) {
        row[x] = static_cast<std::uint8_t>(v);
      } else {
        row[3 * x] = static_cast<std::uint8_t>(v);
        row[3 * x + 1] = static_cast<std::uint8_t>(v * 3);
        row[3 * x + 2] = static_cast<std::uint8_t>(255 - v);
      }
    }
  }
  e.OutputImage.SetColorTable(table);
  e.OutputImage.SetSize(p.PWidth, p.PHeight, bits);
}

// Args: oversampling, algorithm, bits, random dots, threads (0: every core).
void BM_Render(benchmark::State& state) {
  const TBenchThreads threads(state.range(4));
  TEngine e;
  SetUp(e, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
        static_cast<int>(state.range(2)), state.range(3) != 0);
  for (auto _ : state) {
    RenderDotweave(e);
    benchmark::DoNotOptimize(e.OutputImage.Bits());
  }
  const double positions = 1024.0 * 768 * state.range(0);
  state.counters["positions/s"] =
      benchmark::Counter(positions, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_Render)
    ->ArgNames({"ov", "alg", "bits", "dots", "threads"})
    ->ArgsProduct({{1, 2}, {0, 1, 2}, {8, 24}, {0, 1}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The command line's Full HD case inside the process: random dots of 16 listed colours without
// gradient, 24 bits, algorithm 2, period 264, over a sphere. Args: oversampling, threads.
void BM_RenderFullHd(benchmark::State& state) {
  const TBenchThreads threads(state.range(1));
  TEngine e;
  TStereoParams& p = e.Params;
  p.PWidth = 1920;
  p.PHeight = 1080;
  p.Base = 264;
  p.Oversampling = static_cast<int>(state.range(0));
  p.Algorithm = 2;
  p.BitRate = 24;
  p.Randm = true;
  p.UseGradient = false;
  p.Colors.clear();
  for (int i = 0; i < 16; ++i) p.Colors.push_back((i * 1234567) & 0xFFFFFF);
  e.MaskImage.SetColorTable(GreyRamp());
  e.MaskImage.SetSize(1920, 1080, 8);
  for (int y = 0; y < 1080; ++y)
    for (int x = 0; x < 1920; ++x) {
      const double r = std::hypot(x - 960.0, y - 540.0);
      e.MaskImage.ScanLine(y)[x] =
          r < 400 ? static_cast<std::uint8_t>(255 * std::sqrt(1 - r * r / 160000)) : 0;
    }
  for (auto _ : state) {
    RenderDotweave(e);
    benchmark::DoNotOptimize(e.OutputImage.Bits());
  }
}
BENCHMARK(BM_RenderFullHd)
    ->ArgNames({"ov", "threads"})
    ->ArgsProduct({{1, 4}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
