// The depth-mask generator's hot paths on a torus of 100,000 faces: reading the 3DS file,
// rasterizing a 1024 x 768 mask, and the shading the 3D view does at every redraw; and a binary
// STL torus of 200,000 and 2,000,000 faces read through Assimp and rendered.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "maskwright/core/model_3ds_writer.h"
#include "maskwright/core/rasterizer.h"
#include "maskwright/core/reader_3ds.h"
#include "maskwright/core/view_picture.h"
#include "maskwright/core/view_shading.h"

namespace {

// 250 x 200 x 2 faces in two objects (a list holds at most 65535 entries).
const std::string& ModelFile() {
  static const std::string path = [] {
    const auto p = std::filesystem::temp_directory_path() /
                   ("maskwright_bench_" + std::to_string(::getpid()) + ".3ds");
    std::ofstream(p, std::ios::binary) << Encode3DS(MakeTorus(3.0f, 1.2f, 250, 200, 2));
    std::atexit([] { std::filesystem::remove(ModelFile()); });
    return p.string();
  }();
  return path;
}

void BM_Read3DS(benchmark::State& state) {
  TMaskCore core;
  TQuietMaskHost host;
  for (auto _ : state) {
    LoadModel(core, host, ModelFile());  // our own file; a failure throws and ends the run
    benchmark::DoNotOptimize(core.View.MeshBuilder->Triangles().data());
  }
  state.counters["faces"] = static_cast<double>(core.View.MeshBuilder->Triangles().size());
}
BENCHMARK(BM_Read3DS)->Unit(benchmark::kMillisecond);

void BM_RenderObject(benchmark::State& state) {
  TMaskCore core;
  TQuietMaskHost host;
  LoadModel(core, host, ModelFile());
  CaptureLoadedModel(core);
  // Tilted so that the inside of the ring shows too.
  core.View.ModelFrame->SetRotation(1, 0, 0, 0.5f);
  core.View.Scene.Move(1.0);
  core.PicWidth = 1024;
  core.PicHeight = 768;
  for (auto _ : state) {
    RenderObject(core, host);
    benchmark::DoNotOptimize(core.Mask.Bits());
  }
}
BENCHMARK(BM_RenderObject)->Unit(benchmark::kMillisecond);

// The shaded view of the same placement and size, as "Save view as picture" makes it.
void BM_RenderViewPicture(benchmark::State& state) {
  TMaskCore core;
  TQuietMaskHost host;
  LoadModel(core, host, ModelFile());
  CaptureLoadedModel(core);
  core.View.ModelFrame->SetRotation(1, 0, 0, 0.5f);
  core.View.Scene.Move(1.0);
  core.PicWidth = 1024;
  core.PicHeight = 768;
  for (auto _ : state) {
    const TDIB picture = RenderViewPicture(core);
    benchmark::DoNotOptimize(picture.Bits());
  }
}
BENCHMARK(BM_RenderViewPicture)->Unit(benchmark::kMillisecond);

void BM_ShadeScene(benchmark::State& state) {
  TMaskCore core;
  TQuietMaskHost host;
  LoadModel(core, host, ModelFile());
  TShadedMesh mesh;
  for (auto _ : state) {
    ShadeScene(core.View, mesh);
    benchmark::DoNotOptimize(mesh.colours.data());
  }
  state.counters["faces"] = static_cast<double>(mesh.Triangles());
}
BENCHMARK(BM_ShadeScene)->Unit(benchmark::kMillisecond);

// A torus of 2 n^2 faces as binary STL: 50 bytes a face, as 3D printers get them.
void WriteTorusStl(const std::string& path, int n) {
  std::ofstream out(path, std::ios::binary);
  out << std::string(80, ' ');
  const auto faces = static_cast<std::uint32_t>(2 * n * n);
  out.write(reinterpret_cast<const char*>(&faces), 4);
  const auto point = [n](int i, int j) {
    const double u = 2 * M_PI * i / n, v = 2 * M_PI * j / n, ring = 3.0 + 1.2 * std::cos(v);
    return std::array<float, 3>{static_cast<float>(ring * std::cos(u)),
                                static_cast<float>(ring * std::sin(u)),
                                static_cast<float>(1.2 * std::sin(v))};
  };
  const auto face = [&out](const std::array<std::array<float, 3>, 3>& corners) {
    char record[50] = {};
    std::memcpy(record + 12, corners.data(), 36);
    out.write(record, sizeof record);
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      face({point(i, j), point(i + 1, j), point(i + 1, j + 1)});
      face({point(i, j), point(i + 1, j + 1), point(i, j + 1)});
    }
}

const std::string& StlFile(int n) {
  static std::map<int, std::string> paths;
  auto [at, added] = paths.try_emplace(n);
  if (added) {
    at->second =
        (std::filesystem::temp_directory_path() /
         ("maskwright_bench_" + std::to_string(::getpid()) + "_" + std::to_string(n) + ".stl"))
            .string();
    WriteTorusStl(at->second, n);
    std::atexit([] {
      for (const auto& [size, path] : paths) std::filesystem::remove(path);
    });
  }
  return at->second;
}

// Argument n: the torus has 2 n^2 faces (316: 200,000; 1000: 2,000,000).
void BM_ReadStl(benchmark::State& state) {
  TMaskCore core;
  TQuietMaskHost host;
  const std::string& file = StlFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    LoadModel(core, host, file);
    benchmark::DoNotOptimize(core.View.MeshBuilder->Triangles().data());
  }
  state.counters["faces"] = static_cast<double>(core.View.MeshBuilder->Triangles().size());
}
BENCHMARK(BM_ReadStl)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RenderStl(benchmark::State& state) {
  TMaskCore core;
  TQuietMaskHost host;
  LoadModel(core, host, StlFile(static_cast<int>(state.range(0))));
  CaptureLoadedModel(core);
  core.PicWidth = 1024;
  core.PicHeight = 768;
  for (auto _ : state) {
    RenderObject(core, host);
    benchmark::DoNotOptimize(core.Mask.Bits());
  }
}
BENCHMARK(BM_RenderStl)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
