// maskwright-cli: depth masks and turning animations from 3D models, without a display.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli_options.h"
#include "maskwright/core/animation.h"
#include "maskwright/core/mask_core.h"
#include "maskwright/core/mask_host.h"
#include "maskwright/core/model_reader.h"
#include "maskwright/core/placement.h"
#include "maskwright/core/rasterizer.h"
#include "maskwright/core/reader_3ds.h"
#include "maskwright/core/view_picture.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/picture_file.h"
#include "platform/video_files.h"
#include "shared/video/avi_video.h"
#include "shared/video/video_codecs.h"

namespace {

class TProgressBar {
 public:
  explicit TProgressBar(bool enabled) : enabled_(enabled) {}
  ~TProgressBar() { Finish(); }
  void Show(int percent) {
    if (!enabled_) return;
    percent = std::clamp(percent, 0, 100);
    if (percent == last_) return;
    last_ = percent;
    const int filled = percent * 40 / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
                 std::string(40 - filled, ' ').c_str(), percent);
    std::fflush(stderr);
    drawn_ = true;
  }
  void Finish() {
    if (drawn_) std::fputc('\n', stderr);
    drawn_ = false;
    last_ = -1;
  }

 private:
  bool enabled_;
  bool drawn_ = false;
  int last_ = -1;
};

// Shows the rasterizer's progress when asked.
struct TCliHost : TQuietMaskHost {
  TProgressBar* bar = nullptr;
  bool showRenderProgress = false;
  void SetProgress(int position) override {
    if (showRenderProgress && bar && position > 0) bar->Show(position);
  }
  // No window shows a preview: none is made (a good part of a large export's frame time).
  void PreviewBoxSize(int& width, int& height) const override { width = height = 0; }
};

void LoadOrFail(TMaskCore& core, TCliHost& host, const std::string& name) {
  if (ModelReaderFor(name) == TModelReader::None) throw TFileError(name, kUnsupportedInputType);
  LoadModel(core, host, name);
  core.ModelLoaded = true;
  CaptureLoadedModel(core);
}

// In the format the name's extension says; a mask written as JPEG keeps what it can of its depths.
void Save(const TDIB& mask, const std::string& path) { WritePicture(mask, path, 100); }

// One line on standard error; the exit status stays 0.
void Warn(const std::string& text) {
  std::fprintf(stderr, "maskwright-cli: warning: %s\n", text.c_str());
}

// Counts the frames of an export that come out without any depth, to warn once at the end.
class TEmptyFrames {
 public:
  void Check(const TMaskCore& core) {
    const std::string why = EmptyMaskReason(core);
    if (why.empty()) return;
    if (count_++ == 0) reason_ = why;
  }
  void Report(const std::string& output, int frames) const {
    if (count_ > 0)
      Warn(output + ": " + std::to_string(count_) + " of " + std::to_string(frames) +
           " frames are empty: " + reason_);
  }

 private:
  int count_ = 0;
  std::string reason_;
};

// --rotate and --move, in the order given.
void Place(const TCliOptions& o, TMaskCore& core, TCliHost& host) {
  for (const TCliStep& step : o.steps) {
    if (step.kind == TCliStep::kRotate)
      RotateModel(core, host, step.x, step.y, step.z);
    else
      MoveModel(core, host, step.x, step.y, step.z);
  }
}

void Render(const TCliOptions& o, TMaskCore& core, TCliHost& host) {
  Place(o, core, host);
  host.showRenderProgress = true;
  RenderObject(core, host);
  host.bar->Show(100);
  host.bar->Finish();
  Save(core.Mask, o.output);
  if (const std::string why = EmptyMaskReason(core); !why.empty())
    Warn(o.output + ": the mask is empty: " + why);
}

// The shaded view that lies on the mask render makes with the same options.
void View(const TCliOptions& o, TMaskCore& core, TCliHost& host) {
  Place(o, core, host);
  Save(RenderViewPicture(core), o.output);
  // The picture covers what the mask covers, so the mask says why it would be empty.
  RenderObject(core, host);
  if (const std::string why = EmptyMaskReason(core); !why.empty())
    Warn(o.output + ": the picture is empty: " + why);
}

// Opens the AVI file for frames like the first mask; says so when the codec asked for cannot
// be used and the frames are written uncompressed.
void OpenVideo(TVideoWriter& writer, const TCliOptions& o, const TDIB& mask) {
  std::string error;
  if (!writer.OpenOutput(&mask, o.output)) {
    writer.ErrorText(error);
    if (!error.empty()) error = " (" + error + ")";
    throw TFileError(o.output, "cannot create file" + error);
  }
  TCompressOptions options;
  writer.GetCompressOptions(options);
  if (options.fccHandler == 0 || writer.OutputCodec() != 0) return;
  const TVideoCodec* codec = FindAvailableCodec(options.fccHandler);
  const std::string size = std::to_string(mask.Width()) + " x " + std::to_string(mask.Height());
  const std::string why = !codec ? "is not available here"
                          : !CodecAcceptsSize(*codec, mask.Width(), mask.Height())
                              ? "cannot take a " + size + " picture"
                              : "could not be set up for a " + size + " picture";
  Warn("codec " + o.codec + " " + why + "; writing uncompressed frames");
}

// The turning animation, each frame written by run.Write while the next one is rendered.
TExportOutcome ExportTurn(const TCliOptions& o, TMaskCore& core, TCliHost& host, TExportRun& run) {
  core.ExportOpen = true;
  GetMaxBox(core, o.byX, o.byY, o.byZ);
  PrepareRotation(core, o.turns[0], o.turns[1], o.turns[2], o.frames);
  TEmptyFrames empty;
  const auto opened = run.Rendered;
  run.Frames = o.frames;
  run.Rendered = [&](const TDIB& mask, int i) {
    if (opened) opened(mask, i);
    empty.Check(core);
    host.bar->Show((i + 1) * 100 / o.frames);
  };
  const TExportOutcome outcome = ExportFrames(core, host, run);
  host.bar->Finish();
  if (!outcome.Failed) empty.Report(o.output, o.frames);
  return outcome;
}

// The same turning animation as the frames of one AVI file.
void ExportAvi(const TCliOptions& o, TMaskCore& core, TCliHost& host) {
  TVideoWriter writer;
  TCompressOptions options;
  if (!o.codec.empty())
    options.fccHandler = MakeFourCC(o.codec[0], o.codec[1], o.codec[2], o.codec[3]);
  options.dwQuality = o.quality * 100;
  writer.SetCompressOptions(options);
  writer.SetDefaultQuality(kDefaultMaskQualityPercent);  // a grey level is a depth
  writer.SetFrameRate(static_cast<std::uint16_t>(o.fps));
  TExportRun run;
  run.Rendered = [&](const TDIB& mask, int i) {
    if (i == 0) OpenVideo(writer, o, mask);
  };
  run.Write = [&](const TDIB& mask, int i) { return writer.WriteFrame(mask.Bits(), i); };
  if (ExportTurn(o, core, host, run).Failed) {
    std::string error;
    writer.ErrorText(error);
    writer.DiscardOutput();  // the earlier file stays
    throw TFileError(o.output, "Error writing rendered frame: " + error);
  }
  if (!writer.CloseOutput()) throw TFileError(o.output, "Error writing file");
}

// "-o turn.bmp" and "-o turn" write turn0000.bmp, turn0001.bmp, ..., the sequence Dotweave reads
// from its first file.
void Export(const std::string& prefix, const std::string& extension, const TCliOptions& o,
            TMaskCore& core, TCliHost& host) {
  TExportRun run;
  run.Write = [&](const TDIB& mask, int i) {
    Save(mask, SequenceFileName(prefix, i, extension));
    return true;
  };
  ExportTurn(o, core, host, run);
}

int Run(const TCliOptions& o) {
  const bool avi = o.command == TCliOptions::kExport &&
                   VideoContainerOfName(o.output) != TVideoContainer::None;
  std::string prefix, extension;
  if (o.command == TCliOptions::kExport && !avi && !SequenceOutput(o.output, prefix, extension))
    throw TUsageError(
        "export: OUT is a BMP sequence, named OUT or OUT.bmp (written as OUT0000.bmp, "
        "OUT0001.bmp, ...), or a video ending in .avi, .mp4, .webm, .mkv or .gif");
  TProgressBar bar(o.progress);
  TCliHost host;
  host.bar = &bar;
  TMaskCore core;
  core.PicWidth = o.width;
  core.PicHeight = o.height;
  LoadOrFail(core, host, o.model);
  if (o.command == TCliOptions::kRender)
    Render(o, core, host);
  else if (o.command == TCliOptions::kView)
    View(o, core, host);
  else if (avi)
    ExportAvi(o, core, host);
  else
    Export(prefix, extension, o, core, host);
  return 0;
}

// The extensions the readers take, asked at run time, wrapped as the rest of the help.
std::string ModelFilesHelp() {
  std::string text = "\nModel files (by extension, in any case):\n ";
  std::size_t column = 1;
  for (const std::string& e : ModelExtensions()) {
    if (column + e.size() + 2 > 78) text += "\n ", column = 1;
    text += " ." + e;
    column += e.size() + 2;
  }
  return text + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Ctrl+C or a kill during a long video leaves no half-written temporary behind.
  RemoveTemporariesOnSignals();
  TCliOptions o;
  try {
    o = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (o.command == TCliOptions::kHelp) {
      std::fputs(kUsage, stdout);
      std::fputs("\n", stdout);
      std::fputs(kHelpText, stdout);
      std::fputs(ModelFilesHelp().c_str(), stdout);
      std::fputs("\n", stdout);
      std::fputs(kExitStatusHelp, stdout);
      return kExitSuccess;
    }
    return Run(o);
  } catch (...) {
    std::fflush(stderr);
    return ReportFailure(std::cerr, "maskwright-cli", kUsage, o.output);
  }
}
