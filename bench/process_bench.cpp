// Whole-process figures: the built command-line programs started as child processes, as a user
// starts them, on inputs this program makes once in a temporary folder. Each iteration's time is
// the wall time from the spawn to the reaped exit (page cache warm after the first run).
// DW_BENCH_DOTWEAVE_CLI and DW_BENCH_MASKWRIGHT_CLI name other builds of the programs to time
// (an older one, for before-and-after figures).
//   - dotweave-cli render: 1920 x 1080 sphere depth PNG, random dots of 16 listed colours without
//     gradient, 24 bits, algorithm 2, Base 264; oversampling 1 and 4; PNG and BMP out.
//   - dotweave-cli animate: 1000 frames of 640 x 480 masks (an uncompressed AVI) to 640 x 480
//     stereograms, texture and random dots, uncompressed and FFV1.
//   - dotweave-cli animate to the other types: MKV (FFV1) and MP4 (H.264), random dots.
//   - maskwright-cli export: a 100,000-face torus, 360 frames of 640 x 480 to FFV1 in AVI, and
//     1000 frames to MKV.
//   - beside them, FFmpeg's own command line encoding the same frames (our uncompressed output)
//     with the same settings: how close the programs come to the encoder's own limit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "maskwright/core/model_3ds_writer.h"
#include "platform/bmp.h"
#include "platform/png.h"
#include "shared/video/avi_video.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// DW_BENCH_FOLDER keeps the inputs and outputs in that folder for trying by hand; otherwise a
// temporary folder is made and removed at the end.
const char* KeptFolder() {
  const char* kept = std::getenv("DW_BENCH_FOLDER");
  return kept && *kept ? kept : nullptr;
}

const fs::path& Scratch() {
  static const fs::path dir = [] {
    fs::path d = KeptFolder() ? fs::path(KeptFolder())
                              : fs::temp_directory_path() /
                                    ("dw_process_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

struct TScratchCleaner {
  ~TScratchCleaner() {
    std::error_code ec;
    if (!KeptFolder()) fs::remove_all(Scratch(), ec);
  }
} cleaner;

std::string In(const std::string& name) { return (Scratch() / name).string(); }

std::string Program(const char* variable, const char* built) {
  const char* other = std::getenv(variable);
  return other && *other ? other : built;
}
const std::string kDotweave = Program("DW_BENCH_DOTWEAVE_CLI", DW_CLI);
const std::string kMaskwright = Program("DW_BENCH_MASKWRIGHT_CLI", MW_CLI);

// A sphere of `radius` at (cx, cy) in a w x h grey depth mask.
TDIB Sphere(int w, int h, double cx, double cy, double radius) {
  TDIB mask;
  mask.SetColorTable(GreyRamp());
  mask.SetSize(w, h, 8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double r2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (radius * radius);
      mask.ScanLine(y)[x] = r2 < 1 ? static_cast<std::uint8_t>(255 * std::sqrt(1 - r2)) : 0;
    }
  return mask;
}

// The Full HD case: depth map and settings file.
void MakeFullHdInputs() {
  static bool made = false;
  if (made) return;
  WritePng(Sphere(1920, 1080, 960, 540, 400), In("depth.png"));
  std::ofstream cfg(In("fullhd.cfg"));
  cfg << "[Options]\nRandm=1\nUseGradient=0\nCustomRez=1\nPWidth=1920\nPHeight=1080\n"
         "Base=264\nBitRate=24\nAlgorithm=2\n[Colors]\n";
  for (int i = 0; i < 16; ++i) cfg << ((i * 1234567) & 0xFFFFFF) << "=0\n";
  made = true;
}

constexpr int kAnimFrames = 1000;

// 1000 masks of a sphere moving across a 640 x 480 picture, uncompressed; and a texture.
void MakeAnimationInputs() {
  static bool made = false;
  if (made) return;
  TVideoWriter writer;
  TDIB frame = Sphere(640, 480, 320, 240, 150);
  writer.OpenOutput(&frame, In("masks.avi"));
  for (int i = 0; i < kAnimFrames; ++i) {
    frame = Sphere(640, 480, 170 + 300.0 * i / kAnimFrames, 240, 150);
    writer.WriteFrame(frame.Bits(), i);
  }
  writer.CloseOutput();
  TDIB texture;
  texture.SetSize(128, 128, 24);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      std::uint8_t* p = texture.ScanLine(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(x * 2), p[1] = static_cast<std::uint8_t>(y * 2);
      p[2] = static_cast<std::uint8_t>((x * y) >> 5);
    }
  WriteBmp(texture, In("texture.bmp"));
  made = true;
}

void MakeModel() {
  static bool made = false;
  if (made) return;
  std::ofstream(In("torus.3ds"), std::ios::binary)
      << Encode3DS(MakeTorus(3, 1.2f, 500, 100, 2));  // 100,000 faces
  made = true;
}

// Runs a program to its end; its wall time in seconds, or a negative value when it failed.
double RunProcess(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took.count() : -1;
}

// Times `args` each iteration; `frames` > 0 adds a frames-per-second figure.
void TimeProcess(benchmark::State& state, const std::vector<std::string>& args, int frames = 0) {
  double total = 0;
  for (auto _ : state) {
    const double seconds = RunProcess(args);
    if (seconds < 0) {
      state.SkipWithError((args[0] + " failed").c_str());
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  if (frames > 0 && total > 0)
    state.counters["frames/s"] = frames * static_cast<double>(state.iterations()) / total;
}

void BM_RenderFullHd(benchmark::State& state, const char* extension) {
  MakeFullHdInputs();
  const std::string oversampling = "Oversampling=" + std::to_string(state.range(0));
  TimeProcess(state,
              {kDotweave, "render", In("depth.png"), "-o", In(std::string("out") + extension),
               "--config", In("fullhd.cfg"), "--set", oversampling});
}
void Oversamplings(benchmark::internal::Benchmark* b) {
  b->ArgName("oversampling")->Arg(1)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(BM_RenderFullHd, Png, ".png")->Apply(Oversamplings);
BENCHMARK_CAPTURE(BM_RenderFullHd, Bmp, ".bmp")->Apply(Oversamplings);

std::vector<std::string> AnimateArgs(bool randomDots, const std::string& out) {
  std::vector<std::string> args = {kDotweave,    "animate", In("masks.avi"), "-o",
                                   In(out),      "--set",   "CustomRez=1",   "--set",
                                   "PWidth=640", "--set",   "PHeight=480"};
  if (randomDots) {
    args.insert(args.end(), {"--set", "Randm=1"});
  } else {
    args.insert(args.end(), {"--set", "Randm=0", "--texture", In("texture.bmp")});
  }
  return args;
}

void BM_Animate(benchmark::State& state, bool randomDots, const char* codec) {
  MakeAnimationInputs();
  std::vector<std::string> args = AnimateArgs(randomDots, "out.avi");
  if (*codec) args.insert(args.end(), {"--codec", codec});
  TimeProcess(state, args, kAnimFrames);
}

// To another type, chosen by the output name.
void BM_AnimateTo(benchmark::State& state, const char* out) {
  MakeAnimationInputs();
  TimeProcess(state, AnimateArgs(true, out), kAnimFrames);
}

// Each run takes seconds: three of them give the figure.
void LongRun(benchmark::internal::Benchmark* b) {
  b->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(BM_Animate, TextureUncompressed, false, "")->Apply(LongRun);
BENCHMARK_CAPTURE(BM_Animate, TextureFfv1, false, "FFV1")->Apply(LongRun);
BENCHMARK_CAPTURE(BM_Animate, DotsUncompressed, true, "")->Apply(LongRun);
BENCHMARK_CAPTURE(BM_Animate, DotsFfv1, true, "FFV1")->Apply(LongRun);

void BM_MaskwrightExport(benchmark::State& state) {
  MakeModel();
  TimeProcess(state,
              {kMaskwright, "export", In("torus.3ds"), "-o", In("turn.avi"), "--size", "640x480",
               "--frames", "360", "--codec", "FFV1"},
              360);
}
BENCHMARK(BM_MaskwrightExport)->Apply(LongRun);
BENCHMARK_CAPTURE(BM_AnimateTo, DotsMkv, "out.mkv")->Apply(LongRun);
BENCHMARK_CAPTURE(BM_AnimateTo, DotsMp4, "out.mp4")->Apply(LongRun);

void BM_MaskwrightExportMkv(benchmark::State& state) {
  MakeModel();
  TimeProcess(state,
              {kMaskwright, "export", In("torus.3ds"), "-o", In("turn.mkv"), "--size", "640x480",
               "--frames", std::to_string(kAnimFrames)},
              kAnimFrames);
}
BENCHMARK(BM_MaskwrightExportMkv)->Apply(LongRun);

// FFmpeg's command line on the same frames: the random-dot stereograms and the turning masks,
// written uncompressed by our programs once, encoded with the settings our writer uses.
const char kFfmpeg[] = "/usr/bin/ffmpeg";

void MakeUncompressedFrames() {
  static bool made = false;
  if (made) return;
  MakeAnimationInputs();
  MakeModel();
  RunProcess(AnimateArgs(true, "dots_raw.avi"));
  RunProcess({kMaskwright, "export", In("torus.3ds"), "-o", In("turn_raw.avi"), "--size",
              "640x480", "--frames", std::to_string(kAnimFrames)});
  made = true;
}

void BM_FfmpegEncode(benchmark::State& state, const char* input, const char* out,
                     std::vector<std::string> settings) {
  if (!fs::exists(kFfmpeg)) return state.SkipWithError("no ffmpeg command line");
  MakeUncompressedFrames();
  std::vector<std::string> args = {kFfmpeg, "-y", "-v", "error", "-i", In(input)};
  args.insert(args.end(), settings.begin(), settings.end());
  args.push_back(In(out));
  TimeProcess(state, args, kAnimFrames);
}
const std::vector<std::string> kFfv1 = {"-c:v",    "ffv1",     "-level", "3",      "-slices",
                                        "4",       "-slicecrc", "1",     "-threads", "0"};
BENCHMARK_CAPTURE(BM_FfmpegEncode, DotsFfv1, "dots_raw.avi", "ff_dots.mkv",
                  [] {
                    auto a = kFfv1;
                    a.insert(a.end(), {"-pix_fmt", "bgr0"});
                    return a;
                  }())
    ->Apply(LongRun);
BENCHMARK_CAPTURE(BM_FfmpegEncode, DotsMp4, "dots_raw.avi", "ff_dots.mp4",
                  {"-c:v", "libx264", "-preset", "veryfast", "-crf", "13", "-pix_fmt", "yuv420p",
                   "-movflags", "+faststart"})
    ->Apply(LongRun);
BENCHMARK_CAPTURE(BM_FfmpegEncode, MasksFfv1, "turn_raw.avi", "ff_turn.mkv",
                  [] {
                    auto a = kFfv1;
                    a.insert(a.end(), {"-pix_fmt", "gray"});
                    return a;
                  }())
    ->Apply(LongRun);

}  // namespace
