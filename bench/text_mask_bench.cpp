// Text masks: a fitted word at Full HD with the round profile (target under 50 ms on one core),
// and the distance transform alone over the whole picture.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/masks/distance_transform.h"
#include "engine/masks/text_mask.h"

namespace {

void BM_RoundTextMaskFullHd(benchmark::State& state) {
  TTextMaskSpec spec;
  spec.Text = "Stereo";
  spec.Width = 1920;
  spec.Height = 1080;
  spec.Profile = TEdgeProfile::Round;
  for (auto _ : state) benchmark::DoNotOptimize(MakeTextMask(spec));
}
BENCHMARK(BM_RoundTextMaskFullHd)->Unit(benchmark::kMillisecond);

void BM_DistanceTransformFullHd(benchmark::State& state) {
  const int w = 1920, h = 1080;
  std::vector<std::uint8_t> inside(static_cast<std::size_t>(w) * h);
  std::mt19937 random(3);
  for (auto& p : inside) p = random() % 8 != 0;
  for (auto _ : state) benchmark::DoNotOptimize(SquaredDistanceToOutside(inside, w, h));
}
BENCHMARK(BM_DistanceTransformFullHd)->Unit(benchmark::kMillisecond);

}  // namespace
