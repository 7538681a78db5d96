#include "engine/animation/animation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/pipeline/pipeline.h"
#include "engine/stereogram/renderer.h"
#include "platform/atomic_file.h"
#include "platform/background_job.h"
#include "platform/bmp_sequence.h"
#include "platform/errors.h"
#include "platform/frame_write_slot.h"
#include "platform/palette.h"
#include "platform/picture_file.h"
#include "platform/video_files.h"

const char kLengthFormat[] = "AVI file length: %8.2f s";

namespace {

const char kUnsupported[] = "Unsupported file type";
const char kBadFirstName[] = "First bitmap in sequence must be named like: \"NAME0000.bmp\"";

// Fills each "%s", "%d" or "%8.2f" of a translated format with the next ready-made text.
std::string FillFormat(const std::string& format, const std::vector<std::string>& values) {
  static const char* const kSpecs[] = {"%s", "%d", "%8.2f"};
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size();) {
    bool filled = false;
    for (const char* spec : kSpecs) {
      const std::string s = spec;
      if (next < values.size() && format.compare(i, s.size(), s) == 0) {
        out += values[next++];
        i += s.size();
        filled = true;
        break;
      }
    }
    if (!filled) out += format[i++];
  }
  return out;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

TAnimInput OpenAviInput(TEngine& engine, TVideoPort& video, const std::string& fileName) {
  if (!video.OpenInput(fileName)) {
    // The reader's own reason when it gives one, without the file name it starts with.
    std::string why = video.InputError();
    if (why.rfind(fileName + ": ", 0) == 0) why.erase(0, fileName.size() + 2);
    if (!FileExists(fileName)) why = "file not found";
    if (why.empty()) why = "cannot be read as an AVI video";
    throw TFileError(fileName, why);
  }
  TAnimInput input{TAnimInputKind::Avi, fileName, {}, static_cast<int>(video.InputLength())};
  // The first frame is the stream's start, which need not be frame 0.
  TDIB first;
  const bool read = video.ReadFrame(video.InputStart(), first);
  video.CloseInput();
  if (input.FrameCount > 0 && (!read || first.Empty()))
    throw TFileError(fileName, "cannot read its first frame");
  if (read && !first.Empty()) engine.MaskImage = std::move(first);
  return input;
}

TAnimInput OpenSequenceInput(TEngine& engine, const std::string& fileName) {
  TAnimInput input{TAnimInputKind::BmpSequence, fileName, {}, 0};
  if (!SequencePrefix(fileName, input.Prefix)) throw TFileError(fileName, kBadFirstName);
  if (!FileExists(fileName)) throw TFileError(fileName, "file not found");
  input.Extension = SequenceExtension(fileName);
  input.FrameCount = CountSequence(input.Prefix, input.Extension);
  TDIB first;
  LoadMaskImage(first, fileName);
  engine.MaskImage = std::move(first);
  return input;
}

}  // namespace

TAnimInputKind AnimInputKindOf(const std::string& fileName) {
  const std::string ext = LowerExtension(fileName);
  if (IsVideoInputName(fileName)) return TAnimInputKind::Avi;
  if (ext == ".bmp") return TAnimInputKind::BmpSequence;
  return TAnimInputKind::None;
}

TAnimInput OpenAnimationInput(TEngine& engine, TVideoPort& video, const std::string& fileName) {
  switch (AnimInputKindOf(fileName)) {
    case TAnimInputKind::Avi:
      return OpenAviInput(engine, video, fileName);
    case TAnimInputKind::BmpSequence:
      return OpenSequenceInput(engine, fileName);
    default:
      throw TFileError(fileName, kUnsupported);
  }
}

std::string InputInfoFormat(const TAnimInput& input, const TLocalizeText& localize) {
  // One frame has a text of its own, so that each language can say it in the singular.
  const bool one = input.FrameCount == 1;
  if (input.Kind != TAnimInputKind::Avi)
    return localize(one ? "Bitmap file '%s',%s%d x %d, %d frame"
                        : "Bitmap file '%s',%s%d x %d, %d frames");
  return VideoTypeText(
      input.FileName,
      one ? "AVI file '%s',%s%d x %d, %d frame" : "AVI file '%s',%s%d x %d, %d frames",
      one ? "%s file '%s',%s%d x %d, %d frame" : "%s file '%s',%s%d x %d, %d frames", localize);
}

std::string InputErrorReason(const TFileError& error, const TLocalizeText& localize) {
  if (error.Reason() != kUnreadableVideo) return localize(error.Reason());
  return VideoTypeText(error.FileName(), kUnreadableVideo, "cannot be read as a video of type %s",
                       localize);
}

std::string InputInfoText(const std::string& format, const TAnimInput& input, const TDIB& mask) {
  return FillFormat(format, {BaseName(input.FileName), "\n", std::to_string(mask.Width()),
                             std::to_string(mask.Height()), std::to_string(input.FrameCount)});
}

std::string LengthText(const std::string& format, int frames, int framesPerSecond) {
  char seconds[64];
  const double value = framesPerSecond > 0 ? static_cast<double>(frames) / framesPerSecond : 0.0;
  std::snprintf(seconds, sizeof seconds, "%8.2f", value);
  return FillFormat(format, {seconds});
}

TFitRect PreviewPlacement(int W, int H, int w, int h) {
  if (W <= 0 || H <= 0 || w <= 0 || h <= 0) return {};
  int x = 0, y = 0;
  const double spare = static_cast<double>(W) / H > static_cast<double>(w) / h
                           ? (W - static_cast<double>(H) * w / h) * 0.5
                           : (H - static_cast<double>(W) * h / w) * 0.5;
  const int half = static_cast<int>(std::nearbyint(spare));  // ties to even by default
  if (static_cast<double>(W) / H > static_cast<double>(w) / h)
    x = half;
  else
    y = half;
  return {x, y, W - 2 * x, H - 2 * y};
}

void RenderCurrentFrame(TEngine& engine, const TBlender* blender) {
  const TStereoParams& p = engine.Params;
  if (!p.Randm && !FileExists(p.FonFileName))
    throw TFileError(p.FonFileName.empty() ? std::string("texture") : p.FonFileName,
                     "file not found");
  TRenderHost& host = engine.host();
  ReloadPix(engine, false);
  if (blender) {
    host.SetStatusText(0, host.Localize("Applying blending..."));
    blender->Blend(engine.OutputImage, engine.OutputImage);
    host.SetStatusText(0, "");
  }
  host.SetStatusText(0, host.Localize("Drawing..."));
  host.ShowPreview();
  host.SetStatusText(0, "");
}

const char* AnimResultText(TAnimResult result) {
  switch (result) {
    case TAnimResult::Done:
      return "AVI file was rendered successfully.";
    case TAnimResult::Cancelled:
      return "Rendering was canceled by user.";
    case TAnimResult::WriteFailed:
      return "Error writing rendered frame, possibly hard drive is full.";
    case TAnimResult::InputFailed:
      return "Error opening input AVI.";
    case TAnimResult::NoInput:
      return "Input AVI was not initialized properly.";
    case TAnimResult::NoFrames:
      return "The input holds no frame: no AVI file was written.";
  }
  return "";
}

std::string AnimResultText(TAnimResult result, const std::string& input, const std::string& output,
                           const TLocalizeText& localize) {
  switch (result) {
    case TAnimResult::Done:
      return VideoTypeText(output, AnimResultText(result), "%s file was rendered successfully.",
                           localize);
    case TAnimResult::InputFailed:
      return VideoTypeText(input, AnimResultText(result), "Error opening input %s.", localize);
    case TAnimResult::NoInput:
      return VideoTypeText(input, AnimResultText(result), "Input %s was not initialized properly.",
                           localize);
    case TAnimResult::NoFrames:
      return VideoTypeText(output, AnimResultText(result),
                           "The input holds no frame: no %s file was written.", localize);
    default:
      return localize(AnimResultText(result));
  }
}

namespace {

// One run's files and what it has written; the files are closed on every way out.
class TRunState {
 public:
  TRunState(TEngine& engine, TVideoPort& video, const TAnimRun& run)
      : engine(engine), video(video), run(run) {}
  ~TRunState() {
    if (inputOpen) video.CloseInput();
    if (outputOpen) video.DiscardOutput();  // an error left the run
  }
  TRunState(const TRunState&) = delete;
  TRunState& operator=(const TRunState&) = delete;

  TEngine& engine;
  TVideoPort& video;
  const TAnimRun& run;
  TAnimOutcome outcome;
  bool inputOpen = false;
  bool outputOpen = false;
  int width = 0, height = 0, bitCount = 0;
  TColorTable streamTable{};  // an 8-bit stream's palette, fixed when the file is opened
};

bool OpenOutputWith(TRunState& s, const TDIB& picture) {
  s.video.SetFrameRate(static_cast<std::uint16_t>(std::clamp(s.run.FrameRate, 1, 65535)));
  if (!s.video.OpenOutput(&picture, s.run.OutputFile)) {
    s.outcome.Reason = s.video.ErrorText();
    return false;
  }
  s.outputOpen = true;
  s.width = picture.Width(), s.height = picture.Height(), s.bitCount = picture.BitCount();
  s.streamTable = picture.ColorTable();
  return true;
}

// An 8-bit stereogram whose palette is not the stream's (random dots without a gradient draw a
// new one each frame) is moved to the nearest entries of the stream's palette, so that its
// colours stay right in the file. `frame` receives what goes into the file.
void CopyInStreamPalette(const TRunState& s, const TDIB& out, TDIB& frame) {
  if (s.bitCount != 8 || out.ColorTable() == s.streamTable) {
    frame = out;
    return;
  }
  std::uint8_t map[256];
  for (int e = 0; e < 256; ++e) {
    const TRGBQuad& q = out.ColorTable()[e];
    map[e] = static_cast<std::uint8_t>(
        NearestPaletteIndex(s.streamTable, q.rgbRed, q.rgbGreen, q.rgbBlue));
  }
  frame.SetColorTable(s.streamTable);
  if (frame.Width() != out.Width() || frame.Height() != out.Height() || frame.BitCount() != 8)
    frame.SetSize(out.Width(), out.Height(), 8);
  for (int y = 0; y < out.Height(); ++y) {
    const std::uint8_t* src = out.ScanLine(y);
    std::uint8_t* dst = frame.ScanLine(y);
    for (int x = 0; x < out.Width(); ++x) dst[x] = map[src[x]];
  }
}

// The frame pipeline: the caller's thread renders frame n (every host call stays there) while
// one job reads frame n + 1 and another writes frame n - 1. Frames are rendered in order, so
// random dots continue from one frame to the next as they would one at a time, and they reach
// the file in order.

enum class TFetch { Got, End, Failed };

// An input frame read ahead.
struct TFetchedFrame {
  TDIB mask;
  std::string name;  // a sequence's file
  TFetch state = TFetch::End;
};

// Reads input frame `n` (on the reader's thread: it touches nothing of the engine). A sequence
// frame that cannot be read throws TFileError.
void Fetch(TVideoPort& video, const TAnimInput& input, std::int64_t start, int n,
           TFetchedFrame& into) {
  if (input.Kind == TAnimInputKind::Avi) {
    into.state = n >= input.FrameCount                   ? TFetch::End
                 : video.ReadFrame(start + n, into.mask) ? TFetch::Got
                                                         : TFetch::Failed;
    return;
  }
  into.name = SequenceFileName(input.Prefix, n, input.Extension);
  into.state = FileExists(into.name) ? TFetch::Got : TFetch::End;
  if (into.state == TFetch::Got) LoadMaskImage(into.mask, into.name);
}

// Waits for the stereogram being written; false, with the failed frame noted, when it failed.
bool Drain(TRunState& s, TFrameWriteSlot& slot) {
  if (slot.Drain(s.outcome.FramesWritten)) return true;
  s.outcome.Reason = slot.Reason();
  s.outcome.FailedFrame = slot.Index();
  return false;
}

// Hands OutputImage to the writer as frame `position`. The writer takes exactly the byte size
// of the picture it was opened with, so a stereogram of another size or depth is refused instead
// of read past its end.
bool HandOver(TRunState& s, TFrameWriteSlot& slot, int position) {
  if (!Drain(s, slot)) return false;
  const TDIB& out = s.engine.OutputImage;
  bool fits = s.outputOpen || OpenOutputWith(s, out);
  if (fits &&
      (out.Width() != s.width || out.Height() != s.height || out.BitCount() != s.bitCount)) {
    s.outcome.Reason = "the stereogram changed its size";
    fits = false;
  }
  if (!fits) {
    s.outcome.FailedFrame = position;
    return false;
  }
  CopyInStreamPalette(s, out, slot.Frame());
  slot.Hand(position);
  return true;
}

// The steps on the caller's thread after a frame reached MaskImage: preview, render, progress.
void RenderInHand(TRunState& s, int done, int count) {
  TRenderHost& host = s.engine.host();
  if (s.run.Host) s.run.Host->FrameLoaded();
  host.ProcessMessages();
  RenderCurrentFrame(s.engine, s.run.Blender);
  host.ProcessMessages();
  if (s.run.Host) s.run.Host->SetRunProgress(done, count);
}

// After a cancel or a failed frame.
TAnimResult Stop(TRunState& s, bool lastWritten) {
  s.engine.CancelRequested = false;
  return lastWritten ? TAnimResult::Cancelled : TAnimResult::WriteFailed;
}

// Takes the frame read ahead into MaskImage; false when the input has no more frames (`failed`
// when the frame could not be read).
bool TakeFetched(TRunState& s, TFetchedFrame& got, bool& failed) {
  failed = got.state == TFetch::Failed;
  if (got.state != TFetch::Got) return false;
  std::swap(s.engine.MaskImage, got.mask);  // the old mask's buffer takes a later frame
  if (!got.name.empty()) s.engine.Params.MaskFileName = got.name;
  return true;
}

TAnimResult RunFrames(TRunState& s, const TAnimInput& input, std::int64_t start) {
  TFetchedFrame fetched[2];
  TFrameWriteSlot slot(s.run.Pipelined, [&s](const TDIB& frame, int position, std::string& reason) {
    if (s.video.WriteFrame(frame.Bits(), position)) return true;
    reason = s.video.ErrorText();
    return false;
  });
  TBackgroundJob reader(s.run.Pipelined);
  auto readAhead = [&](int n) {
    reader.Start([&, n] { Fetch(s.video, input, start, n, fetched[n & 1]); });
  };
  readAhead(0);
  for (int n = 0;; ++n) {
    reader.Wait();
    bool failed = false;
    if (!TakeFetched(s, fetched[n & 1], failed)) {
      if (!Drain(s, slot)) return Stop(s, false);
      if (!failed) return TAnimResult::Done;
      s.outcome.ReadFailed = true;
      s.outcome.FailedFrame = n;
      return Stop(s, false);
    }
    readAhead(n + 1);
    RenderInHand(s, n, input.FrameCount);
    const bool handed = HandOver(s, slot, n);
    s.engine.host().ProcessMessages();
    if (!handed) return Stop(s, false);
    if (s.engine.CancelRequested) return Stop(s, Drain(s, slot));
  }
}

TAnimResult RunInput(TRunState& s, const TAnimInput& input) {
  switch (input.Kind) {
    case TAnimInputKind::Avi:
      if (!s.video.OpenInput(input.FileName)) return TAnimResult::InputFailed;
      s.inputOpen = true;
      return RunFrames(s, input, s.video.InputStart());
    case TAnimInputKind::BmpSequence:
      return RunFrames(s, input, 0);
    default:
      return TAnimResult::NoInput;
  }
}

}  // namespace

TAnimOutcome RenderAnimation(TEngine& engine, TVideoPort& video, const TAnimInput& input,
                             const TAnimRun& run) {
  TRunState s(engine, video, run);
  TAnimResult result = RunInput(s, input);
  // An empty video is no result, and writing one would cost the user's earlier file.
  if (result == TAnimResult::Done && !s.outputOpen) result = TAnimResult::NoFrames;
  if (s.inputOpen) s.video.CloseInput();
  s.inputOpen = false;
  const bool keep = result == TAnimResult::Done || result == TAnimResult::Cancelled;
  if (s.outputOpen && !keep) s.video.DiscardOutput();
  // The end of the file is written at the close; a full disk may show only there. A cancelled
  // run is not what the user asked to replace an earlier file with.
  const bool closed =
      !s.outputOpen || !keep ||
      (result == TAnimResult::Cancelled ? s.video.CloseOutputBeside(s.outcome.SavedAs)
                                        : s.video.CloseOutput());
  if (!closed && result == TAnimResult::Done) {
    result = TAnimResult::WriteFailed;
    s.outcome.Reason = s.video.ErrorText();
  }
  s.outputOpen = false;
  s.outcome.Result = result;
  return s.outcome;
}
