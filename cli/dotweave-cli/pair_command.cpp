
#include <algorithm>
#include <cmath>

#include "cli_setup.h"
#include "engine/pairs/pair_layouts.h"
#include "engine/pairs/pair_output.h"
#include "engine/pipeline/pipeline.h"
#include "engine/core/stereo_settings.h"
#include "engine/pairs/view_synthesis.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/picture_file.h"
#include "platform/video_files.h"
#include "render_command.h"
#include "shared/video/avi_video.h"
#include "shared/video/compress_options.h"
#include "shared/video/video_codecs.h"

namespace {

constexpr int kWiggleFps = 6, kSweepFps = 15, kSweepViews = 8;
// The views of a motion layout kept in memory for their next showing; more are made again.
constexpr std::size_t kKeptViewBytes = std::size_t{256} << 20;

std::string KeepEnglish(const std::string& text) { return text; }
// Players seldom loop a video by themselves: it holds the loop for this long at least.
constexpr int kVideoSeconds = 3;

// The views have the mask's size; the picture is stretched over it.
TViewSource ReadSource(const TRenderOptions& options) {
  TMaskDepth kind = TMaskDepth::kGrey8;
  const TDIB mask = LoadViewMask(options.mask, kind);
  return MakeViewSource(mask, kind, LoadScenePicture(options.image), mask.Width(), mask.Height(),
                        100);
}

// The frames in showing order, made as they are written. The writer replaces the output only when
// the file is whole, so a failed write leaves an earlier file as it was.
void WriteMotion(TMotionViews& views, const TRenderOptions& options, const TIniFile& ini, int fps) {
  const std::vector<int> order = MotionOrder(views.Count());
  const bool loopsByItself = VideoContainerOfName(options.output) == TVideoContainer::Gif;
  const int loops =
      loopsByItself ? 1 : std::max<int>(1, (kVideoSeconds * fps + order.size() - 1) / order.size());
  TCompressOptions compress = LoadCompressOptions(ini, std::string());
  if (options.quality > 0) compress.dwQuality = options.quality * 100;
  TVideoWriter writer;
  writer.SetCompressOptions(compress);
  writer.SetFrameRate(static_cast<std::uint16_t>(fps));
  bool ok = writer.OpenOutput(&views.View(order.front()), options.output);
  for (int loop = 0, index = 0; ok && loop < loops; ++loop)
    for (std::size_t i = 0; ok && i < order.size(); ++i)
      ok = writer.WriteFrame(views.View(order[i]).Bits(), index++);
  std::string why = "cannot write the video";
  if (!ok) writer.ErrorText(why);
  if (ok && !writer.CloseOutput()) {
    ok = false;
    writer.ErrorText(why);
  }
  if (!ok) throw TFileError(options.output, why);
}

int Pair(const TRenderOptions& options) {
  const TIniFile ini = LoadSettings(options);
  TStereoParams params;
  LoadStereoParams(ini, params);
  TPairLayout layout = TPairLayout::kCross;
  ParsePairLayout(options.layout, layout);
  const TViewParams view{options.strength > 0 ? options.strength : StereoStrength(params),
                         params.DDepth};
  const bool motion = IsMotionLayout(layout);
  // A video is written as its views are made: learn first that it cannot be.
  if (const std::string problem = motion ? WriteProblem(options.output) : ""; !problem.empty()) {
    const std::string named = options.output + ": ";
    throw TFileError(options.output,
                     problem.starts_with(named) ? problem.substr(named.size()) : problem);
  }
  const TViewSource source = ReadSource(options);
  if (motion)
    if (const std::string problem =
            OutputSizeProblem(options.output, source.Width(), source.Height(), KeepEnglish);
        !problem.empty())
      throw TFileError(options.output, problem);
  if (!motion) {
    const int quality = options.quality > 0 ? options.quality : params.JpegQual;
    WritePicture(MakePairPicture(source, view, layout), options.output, quality);
    return 0;
  }
  const bool sweep = layout == TPairLayout::kSweep;
  TMotionViews views(source, view, layout, options.views > 0 ? options.views : kSweepViews,
                     kKeptViewBytes);
  const int fps = options.fps > 0 ? options.fps : sweep ? kSweepFps : kWiggleFps;
  WriteMotion(views, options, ini, fps);
  return 0;
}

}  // namespace

int RunPair(const TRenderOptions& options, std::ostream& err) {
  return RunGuarded(err, options, [&] { return Pair(options); });
}
