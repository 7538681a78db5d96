// Writing and reading 100 frames of 1024 x 768 AVI, uncompressed and with FFV1.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "shared/video/avi_video.h"

namespace {

// Frames per clip; the items-processed figures multiply by it, so the rate reads as frames per
// second.
constexpr int kFrames = 100;

// The process id and codec in the name let parallel runs and the two codecs keep separate files,
// e.g. pid 4321 with codec 0 gives avi_bench_4321_0.avi.
std::string BenchFile(std::uint32_t codec) {
  return (std::filesystem::temp_directory_path() /
          ("avi_bench_" + std::to_string(::getpid()) + "_" + std::to_string(codec) + ".avi"))
      .string();
}

TDIB Picture(int bits) {
  TDIB dib;
  dib.SetSize(1024, 768, bits);
  // Each byte gets (x*7 + y*3) ^ (x>>3), cut to 8 bits, e.g. x=8, y=1 gives 59 ^ 1 = 58: varied
  // data.
  for (int y = 0; y < dib.Height(); ++y)
    for (std::size_t x = 0; x < dib.WidthBytes(); ++x)
      dib.ScanLine(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 3) ^ (x >> 3));
  return dib;
}

// Writes the same frame kFrames times; any failed open or write returns false at once, otherwise
// CloseOutput decides.
bool WriteClip(const std::string& path, const TDIB& picture, std::uint32_t codec) {
  TVideoWriter writer;
  TCompressOptions options;
  options.fccHandler = codec;
  writer.SetCompressOptions(options);
  if (!writer.OpenOutput(&picture, path)) return false;
  for (int i = 0; i < kFrames; ++i)
    if (!writer.WriteFrame(picture.Bits(), i)) return false;
  return writer.CloseOutput();
}

std::uint32_t CodecOf(const benchmark::State& state) {
  // A nonzero first argument picks FFV1; zero gives codec 0, the uncompressed clip.
  return state.range(0) ? MakeFourCC('F', 'F', 'V', '1') : 0;
}

void BM_WriteAvi(benchmark::State& state) {
  const TDIB picture = Picture(static_cast<int>(state.range(1)));
  const std::string path = BenchFile(CodecOf(state));
  // Each iteration writes the whole clip again over the same path.
  for (auto _ : state)
    if (!WriteClip(path, picture, CodecOf(state))) state.SkipWithError("write failed");
  state.SetItemsProcessed(state.iterations() * kFrames);
  std::filesystem::remove(path);
}

void BM_ReadAvi(benchmark::State& state) {
  const TDIB picture = Picture(static_cast<int>(state.range(1)));
  const std::string path = BenchFile(CodecOf(state));
  // The clip is written once, before timing, so only reading is measured.
  if (!WriteClip(path, picture, CodecOf(state))) state.SkipWithError("write failed");
  TDIB frame;
  for (auto _ : state) {
    TVideoWriter reader;
    if (!reader.OpenInput(path)) state.SkipWithError("open failed");
    // Reads as many frames as the file reports, reusing one frame buffer.
    for (std::int64_t i = 0; i < reader.InputLength(); ++i) reader.ReadFrame(i, frame);
    reader.CloseInput();
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  std::filesystem::remove(path);
}

// Arguments: FFV1 (0/1), bits per pixel.
BENCHMARK(BM_WriteAvi)->Args({0, 24})->Args({0, 8})->Args({1, 24})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAvi)->Args({0, 24})->Args({0, 8})->Args({1, 24})->Unit(benchmark::kMillisecond);

// One clip past 1 GB (OpenDML), written and read once; run it with
// --benchmark_filter=BM_LargeAvi when needed.
void BM_LargeAvi(benchmark::State& state) {
  const TDIB picture = Picture(24);
  const std::string path = BenchFile(1);
  // 600 frames of 1024 x 768 x 3 bytes pass 1 GB.
  constexpr int kLarge = 600;  // 600 x 2.36 MB: about 1.4 GB
  for (auto _ : state) {
    TVideoWriter writer;
    bool ok = writer.OpenOutput(&picture, path);
    for (int i = 0; ok && i < kLarge; ++i) ok = writer.WriteFrame(picture.Bits(), i);
    // CloseOutput runs even after a failed write; "&& ok" keeps that failure.
    ok = writer.CloseOutput() && ok;
    TVideoWriter reader;
    TDIB frame;
    // Reading the last frame and checking its width shows indexing reaches past 1 GB.
    ok = ok && reader.OpenInput(path) && reader.InputLength() == kLarge &&
         reader.ReadFrame(kLarge - 1, frame) && frame.Width() == 1024;
    if (!ok) state.SkipWithError("large file failed");
  }
  // File size in MiB, reported once after the loop.
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
  std::filesystem::remove(path);
}
BENCHMARK(BM_LargeAvi)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
