/*
 * Runs the animate command: it loads the settings, sets up the engine from them, opens the
 * animated mask through a video port and renders one stereogram per input frame into a video
 * writer. The writer's compression starts from the settings' "Video" section and is then
 * overridden by --codec and --quality. Progress goes to a command-line bar, and any outcome other
 * than Done becomes a file error naming either the mask or the output, which RunGuarded turns into
 * the exit status.
 */
#include <cstdio>
#include <system_error>

#include "cli_setup.h"
#include "engine/animation/anim_settings.h"
#include "engine/animation/animation.h"
#include "engine/stereogram/blender.h"
#include "platform/errors.h"
#include "platform/video_files.h"
#include "render_command.h"
#include "shared/video/avi_video.h"
#include "shared/video/compress_options.h"
#include "shared/video/video_codecs.h"

namespace {

// Given to InputErrorReason as its translation step; it returns the text unchanged, so the reason
// stays in the wording the error already has.
std::string KeepEnglish(const std::string& text) { return text; }

// Frames done out of all, on standard error.
class TFrameProgress : public TAnimRunHost {
 public:
  explicit TFrameProgress(TCliHost& bar) : bar_(bar) {}
  void SetRunProgress(int position, int maximum) override {
    // The maximum > 0 guard keeps a run with no known length from dividing by zero; frame 250 of
    // 1000 shows 25 percent.
    if (maximum > 0) bar_.SetProgress(position * 100 / maximum);
  }

 private:
  TCliHost& bar_;
};

// The section "Video" of the settings, then the command line's codec and quality.
TCompressOptions CompressOptionsOf(const TRenderOptions& options, const TIniFile& ini,
                                   std::ostream& err) {
  TCompressOptions compress = LoadCompressOptions(ini, std::string());
  if (!options.codec.empty()) {
    const std::string& c = options.codec;
    // ParseCodec only lets through strings of exactly four characters, so c[0] to c[3] are always
    // in range.
    compress.fccHandler = MakeFourCC(c[0], c[1], c[2], c[3]);
    compress.parms.clear();  // a block of another codec means nothing to this one
  }
  // Only an AVI output is checked against the available codecs, because the other containers pick
  // their own codec; the warning goes out before any frame is rendered.
  const bool avi = VideoContainerOfName(options.output) == TVideoContainer::Avi;
  if (avi && compress.fccHandler != 0 && !FindAvailableCodec(compress.fccHandler))
    err << "dotweave-cli: warning: codec " << FourCCText(compress.fccHandler)
        << " is not available; writing uncompressed frames\n";
  // --quality is a percent from 1 to 100 and dwQuality is scaled by 100, so 75 becomes 7500; 0
  // leaves the settings' value as it is.
  if (options.quality > 0) compress.dwQuality = options.quality * 100;
  return compress;
}

// Why a run that did not end well failed, naming the file at fault.
TFileError RunError(const TRenderOptions& options, const TAnimOutcome& outcome) {
  // The causes are checked in this order: an unopenable mask, a mask with no frames, a frame that
  // could not be read, and finally a write failure, which is the only case that names the output.
  if (outcome.Result == TAnimResult::InputFailed)
    return TFileError(options.mask, InputErrorReason(TFileError(options.mask, kUnreadableVideo),
                                                     KeepEnglish));
  if (outcome.Result == TAnimResult::NoFrames)
    return TFileError(options.mask, "holds no frame: no video was written");
  if (outcome.ReadFailed)
    return TFileError(options.mask, "cannot read frame " + std::to_string(outcome.FailedFrame));
  // If the writer gives no reason, a generic one is used so the message is never empty.
  const std::string why = outcome.Reason.empty() ? "cannot write the video" : outcome.Reason;
  return TFileError(options.output, why);
}

int Animate(const TRenderOptions& options, std::ostream& err) {
  const TIniFile ini = LoadSettings(options);
  TEngine engine;
  SetUpEngine(options, ini, engine);
  TVideoWriter writer;
  writer.SetCompressOptions(CompressOptionsOf(options, ini, err));
  TVideoPortOf<TVideoWriter> video(writer);
  TAnimInput input;
  try {
    // An input error is thrown again with its reason reworded, and it keeps the mask's file name
    // so it is reported as an unreadable input.
    input = OpenAnimationInput(engine, video, options.mask);
  } catch (const TFileError& error) {
    throw TFileError(error.FileName(), InputErrorReason(error, KeepEnglish));
  }
  TBlender blender;
  LoadBlending(ini, blender);
  blender.Preview = false;
  TCliHost bar(options.progress);
  TFrameProgress progress(bar);
  TAnimRun run;
  run.OutputFile = options.output;
  // A --fps from the command line wins; otherwise the frame rate comes from the settings.
  run.FrameRate = options.fps > 0 ? options.fps : LoadAnimSettings(ini).FrameRate;
  // The blender is handed over only with --blend; a null pointer means no blending.
  run.Blender = options.blend ? &blender : nullptr;
  run.Host = &progress;
  // A run that fails leaves no half video: the earlier file of that name stays as it was.
  const TAnimOutcome outcome = RenderAnimation(engine, video, input, run);
  // The bar is closed before the outcome is checked, so it ends even when the run fails and an
  // error line follows.
  bar.Finish();
  if (outcome.Result != TAnimResult::Done) throw RunError(options, outcome);
  return 0;
}

}  // namespace

int RunAnimate(const TRenderOptions& options, std::ostream& err) {
  return RunGuarded(err, options, [&] { return Animate(options, err); });
}
