#include "engine/pipeline/pipeline.h"

#include <algorithm>
#include <utility>

#include "engine/core/render_error.h"
#include "engine/core/stereo_settings.h"
#include "engine/masks/fit_mask.h"
#include "engine/pairs/pair_output.h"
#include "engine/stereogram/guide_marks.h"
#include "engine/stereogram/renderer.h"
#include "engine/stereogram/texture.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/palette.h"
#include "platform/picture_file.h"

namespace {

void Status(TRenderHost& host, int panel, const std::string& text) {
  host.SetStatusText(panel, host.Localize(text));
}

// Busy from the first change to the last, whatever way the pipeline ends.
class TBusy {
 public:
  explicit TBusy(TEngine& engine) : engine_(engine) { engine_.host().LockCommands(true); }
  ~TBusy() {
    engine_.RenderInProgress = false;
    engine_.host().LockCommands(false);
  }
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;

 private:
  TEngine& engine_;
};

void LoadTexture(TEngine& engine) {
  TRenderHost& host = engine.host();
  Status(host, 0, "Preparing texture...");
  host.ProcessMessages();
  LoadInDib(engine.PatternImage, engine.Params.FonFileName, engine.Params.BitRate);
  engine.OutputImage.SetColorTable(engine.PatternImage.ColorTable());
  host.ProcessMessages();
}

void FitAndSize(TEngine& engine) {
  const TStereoParams& p = engine.Params;
  const int width = std::max(0, p.PWidth), height = std::max(0, p.PHeight);
  FitMask(engine.MaskImage, p.PerSent, width, height);
  engine.OutputImage.SetSize(width, height, RenderBitCount(p));
}

// Reads the mask and the texture and sizes the output; everything that a damaged file can stop.
void ReadInputs(TEngine& engine, bool reloadMask) {
  const TStereoParams& p = engine.Params;
  TRenderHost& host = engine.host();
  Status(host, 0, "Loading 3d mask...");
  if (reloadMask) LoadMaskImage(engine.MaskImage, p.MaskFileName);
  FitAndSize(engine);
  host.ProcessMessages();
  if (!p.Randm) LoadTexture(engine);
}

void RenderPattern(TEngine& engine) {
  const TStereoParams& p = engine.Params;
  if (!p.Randm) {
    if (!engine.PatternImage.Empty()) Render(engine);
    return;
  }
  RenderDotweave(engine);
  if (p.BitRate == 8) engine.OutputImage.SetColorTable(engine.PatternImage.ColorTable());
}

// The band with the guide marks goes on the finished stereogram, so the render itself never
// changes with the setting.
void AddGuides(TEngine& engine) {
  const TStereoParams& p = engine.Params;
  if (p.GuideDots == 0 || engine.CancelRequested || engine.OutputImage.Empty()) return;
  AddGuideMarks(engine.OutputImage, static_cast<TGuideMarks>(p.GuideDots), RenderBase(p));
  if (!engine.host().AnimationDialogOpen()) engine.host().ShowPreview();
}

void ReportResult(TEngine& engine) {
  TRenderHost& host = engine.host();
  const TStereoParams& p = engine.Params;
  if (engine.CancelRequested) {
    Status(host, 2, "Rendering was canceled by user");
    return;
  }
  const std::string format = host.Localize("%dx%d %d color bits image");
  host.SetStatusText(2, FormatNumbers(format, {p.PWidth, p.PHeight, p.BitRate}));
}

// The pair or anaglyph in place of the stereogram. As with the stereogram, the last picture stays
// when a file cannot be read; a missing picture of the scene is an error, since the pair has no
// other pattern to fall back on.
void ReloadPair(TEngine& engine, bool reloadMask) {
  const TStereoParams& p = engine.Params;
  if (reloadMask && !FileExists(p.MaskFileName)) return;
  TRenderHost& host = engine.host();
  if (!FileExists(p.FonFileName)) throw TRenderError(kNoPairPicture);  // the window translates
  // The period and the depth are held where the stereogram's renderer holds them; only a size
  // no picture can have stops a pair.
  if (p.PWidth < 1 || p.PHeight < 1 || p.PWidth > kMaxPictureSide || p.PHeight > kMaxPictureSide)
    throw TRenderError(CheckRenderable(p));
  TBusy busy(engine);
  Status(host, 0, "Loading 3d mask...");
  TMaskDepth kind = TMaskDepth::kGrey8;
  TDIB deep;  // a 16-bit mask keeps its 16 bits for the views
  if (reloadMask) {
    deep = LoadViewMask(p.MaskFileName, kind);
    if (kind == TMaskDepth::kGrey8)
      engine.MaskImage = std::move(deep);
    else
      LoadMaskImage(engine.MaskImage, p.MaskFileName);
  }
  const TDIB picture = LoadScenePicture(p.FonFileName);
  host.ProcessMessages();
  Status(host, 0, "Rendering...");
  TDIB out =
      MakeOutputPair(kind == TMaskDepth::kPacked16 ? deep : engine.MaskImage, kind, picture, p);
  engine.OutputImage = std::move(out);
  Status(host, 0, "");
  const std::string format = host.Localize("%dx%d %d color bits image");
  const TDIB& o = engine.OutputImage;
  host.SetStatusText(2, FormatNumbers(format, {o.Width(), o.Height(), o.BitCount()}));
  if (!host.AnimationDialogOpen()) host.ShowPreview();
}

}  // namespace

void ReloadPix(TEngine& engine, bool reloadMask) {
  const TStereoParams& p = engine.Params;
  if (IsPairOutput(p)) {
    ReloadPair(engine, reloadMask);
    return;
  }
  if (reloadMask && !FileExists(p.MaskFileName)) return;
  if (!p.Randm && !FileExists(p.FonFileName)) return;
  TRenderHost& host = engine.host();
  TBusy busy(engine);
  // The last stereogram stays until the new files have been read, so a damaged file leaves the
  // window with a picture that matches what it shows.
  TDIB lastPattern = std::exchange(engine.PatternImage, TDIB());
  TDIB lastOutput = std::exchange(engine.OutputImage, TDIB());
  try {
    ReadInputs(engine, reloadMask);
  } catch (...) {
    engine.PatternImage = std::move(lastPattern);
    engine.OutputImage = std::move(lastOutput);
    throw;
  }
  lastPattern = TDIB();
  lastOutput = TDIB();
  Status(host, 0, "Rendering...");
  if (!host.AnimationDialogOpen()) Status(host, 2, "Press Esc to interrupt.");
  host.SetProgress(0);
  RenderPattern(engine);
  AddGuides(engine);
  host.SetProgress(0);
  ReportResult(engine);
}

void RenderLoaded(TEngine& engine) {
  FitAndSize(engine);
  if (!engine.Params.Randm) engine.OutputImage.SetColorTable(engine.PatternImage.ColorTable());
  RenderPattern(engine);
}

std::string FormatNumbers(const std::string& format, std::initializer_list<int> numbers) {
  std::string out;
  auto next = numbers.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (format[i + 1] == 'd' && next != numbers.end()) {
        out += std::to_string(*next++);
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}
