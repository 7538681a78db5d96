
#include <algorithm>
#include <cmath>

#include "cli_setup.h"
#include "engine/pair_layouts.h"
#include "engine/pair_output.h"
#include "engine/pipeline.h"
#include "engine/stereo_settings.h"
#include "engine/view_synthesis.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/picture_file.h"
#include "platform/video_files.h"
#include "render_command.h"
#include "shared/video/avi_video.h"
#include "shared/video/compress_options.h"

namespace {

constexpr int kWiggleFps = 6, kSweepFps = 15, kSweepViews = 8;
// Players seldom loop a video by themselves: it holds the loop for this long at least.
constexpr int kVideoSeconds = 3;

// The views have the mask's size; the picture is stretched over it.
TViewSource ReadSource(const TRenderOptions& options) {
  TMaskDepth kind = TMaskDepth::kGrey8;
  const TDIB mask = LoadViewMask(options.mask, kind);
  return MakeViewSource(mask, kind, LoadScenePicture(options.image), mask.Width(), mask.Height(),
                        100);
}

// The frames in showing order. The writer replaces the output only when the file is whole, so a
// failed write leaves an earlier file as it was.
void WriteMotion(const std::vector<TDIB>& views, const TRenderOptions& options, const TIniFile& ini,
                 int fps) {
  const std::vector<int> order = MotionOrder(static_cast<int>(views.size()));
  const bool loopsByItself = VideoContainerOfName(options.output) == TVideoContainer::Gif;
  const int loops =
      loopsByItself ? 1 : std::max<int>(1, (kVideoSeconds * fps + order.size() - 1) / order.size());
  TCompressOptions compress = LoadCompressOptions(ini, std::string());
  if (options.quality > 0) compress.dwQuality = options.quality * 100;
  TVideoWriter writer;
  writer.SetCompressOptions(compress);
  writer.SetFrameRate(static_cast<std::uint16_t>(fps));
  bool ok = writer.OpenOutput(&views.front(), options.output);
  for (int loop = 0, index = 0; ok && loop < loops; ++loop)
    for (std::size_t i = 0; ok && i < order.size(); ++i)
      ok = writer.WriteFrame(views[order[i]].Bits(), index++);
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
  // A video is written after all its views are made: learn first that it cannot be.
  if (const std::string problem = motion ? WriteProblem(options.output) : ""; !problem.empty())
    throw std::runtime_error(problem);  // names the file
  const TViewSource source = ReadSource(options);
  if (!motion) {
    const int quality = options.quality > 0 ? std::max(5, options.quality) : params.JpegQual;
    WritePicture(MakePairPicture(source, view, layout), options.output, quality);
    return 0;
  }
  const bool sweep = layout == TPairLayout::kSweep;
  const std::vector<TDIB> views =
      MakeMotionViews(source, view, layout, options.views > 0 ? options.views : kSweepViews);
  const int fps = options.fps > 0 ? options.fps : sweep ? kSweepFps : kWiggleFps;
  WriteMotion(views, options, ini, fps);
  return 0;
}

}  // namespace

int RunPair(const TRenderOptions& options, std::ostream& err) {
  return RunGuarded(err, [&] { return Pair(options); });
}
