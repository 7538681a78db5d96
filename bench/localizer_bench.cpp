// What a window pays per text it translates: a hit and a miss in the shipped German file, with the
// record of missed texts off (as the programs run) and on (as the language tests run).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "shared/core/localizer.h"

namespace {

const TLocalizer& German() {
  static const TLocalizer localizer(std::string(DW_SOURCE_DIR) + "/assets/lang/Deutsch.dpix.lang");
  return localizer;
}

void BM_Localize(benchmark::State& state) {
  const bool hit = state.range(0) != 0;
  const bool recording = state.range(1) != 0;
  const std::string text =
      hit ? "Rendering is in progress.\nTerminate process and exit?" : "Not in the file";
  std::vector<std::string> missed;
  RecordMissedTexts(recording ? &missed : nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(German().Localize(text));
  RecordMissedTexts(nullptr);
}
BENCHMARK(BM_Localize)->ArgNames({"hit", "recording"})->ArgsProduct({{1, 0}, {0, 1}});

}  // namespace
