#pragma once
// The animation renderer: an animated depth mask (an AVI file or a numbered BMP sequence) becomes
// an AVI file with one stereogram per frame. Window-free: the import dialog and dotweave-cli both
// drive it and only show what it reports. Each frame goes through ReloadPix without reloading the
// mask file, then through the blender when one is given.
//
// Errors: a file that cannot be read (an input of another type, a sequence name without "0000.",
// an AVI or a frame that cannot be read, a missing texture) throws TFileError naming the file and
// the reason; the run then closes its input and output before the error leaves it.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/masks/fit_mask.h"
#include "engine/stereogram/blender.h"
#include "platform/errors.h"

// What the renderer needs of the AVI reader and writer. TVideoWriter has these operations under
// these names; TVideoPortOf<TVideoWriter> hands it over without the engine knowing it.
class TVideoPort {
 public:
  virtual ~TVideoPort() = default;
  virtual bool OpenOutput(const TDIB* picture, const std::string& fileName) = 0;
  virtual bool SetFrameRate(std::uint16_t framesPerSecond) = 0;
  virtual bool WriteFrame(const void* bits, int index) = 0;
  virtual bool CloseOutput() = 0;    // puts the finished file in place
  virtual void DiscardOutput() = 0;  // drops it; the earlier file stays
  // Finishes the file without replacing an earlier one: under the first free name beside it
  // when the name is taken, put into `savedAs`.
  virtual bool CloseOutputBeside(std::string& savedAs) {
    savedAs.clear();
    return CloseOutput();
  }
  virtual std::string ErrorText() const = 0;  // why the last write failed; may be empty
  virtual bool OpenInput(const std::string& fileName) = 0;
  virtual std::string InputError() const = 0;  // "file: reason" of a failed OpenInput
  virtual std::int64_t InputStart() const = 0;
  virtual std::int64_t InputLength() const = 0;
  virtual bool ReadFrame(std::int64_t index, TDIB& target) = 0;
  virtual bool CloseInput() = 0;
};

template <class TWriter>
class TVideoPortOf : public TVideoPort {
 public:
  explicit TVideoPortOf(TWriter& writer) : w_(writer) {}
  bool OpenOutput(const TDIB* picture, const std::string& name) override {
    return w_.OpenOutput(picture, name);
  }
  bool SetFrameRate(std::uint16_t fps) override { return w_.SetFrameRate(fps); }
  bool WriteFrame(const void* bits, int index) override { return w_.WriteFrame(bits, index); }
  bool CloseOutput() override { return w_.CloseOutput(); }
  void DiscardOutput() override { w_.DiscardOutput(); }
  bool CloseOutputBeside(std::string& savedAs) override { return w_.CloseOutputBeside(savedAs); }
  std::string ErrorText() const override {
    std::string text;
    w_.ErrorText(text);
    return text;
  }
  bool OpenInput(const std::string& name) override { return w_.OpenInput(name); }
  std::string InputError() const override { return w_.InputError(); }
  std::int64_t InputStart() const override { return w_.InputStart(); }
  std::int64_t InputLength() const override { return w_.InputLength(); }
  bool ReadFrame(std::int64_t index, TDIB& target) override { return w_.ReadFrame(index, target); }
  bool CloseInput() override { return w_.CloseInput(); }

 private:
  TWriter& w_;
};

enum class TAnimInputKind { None, Avi, BmpSequence };

// A loaded input. FileName is the AVI file or the first file of the sequence.
struct TAnimInput {
  TAnimInputKind Kind = TAnimInputKind::None;
  std::string FileName;
  std::string Prefix;  // of a sequence
  int FrameCount = 0;
  std::string Extension = ".bmp";  // of a sequence, spelt as its first file spells it
};

// By the lower-cased extension: a video (".avi", ".mp4", ".mkv", ".webm", ".mov", ".gif", ...: see
// VideoInputExtensions) is read through the video reader, ".bmp" starts a sequence, anything else
// is None.
TAnimInputKind AnimInputKindOf(const std::string& fileName);

// Loads an input: counts the frames and puts the first one into MaskImage. Throws TFileError
// ("Unsupported file type", the naming rule of sequences, an AVI or first frame that cannot be
// read); MaskImage is then as it was.
TAnimInput OpenAnimationInput(TEngine& engine, TVideoPort& video, const std::string& fileName);

// The reason of an error of OpenAnimationInput as shown, translated: a file that is no video at
// all is named by the type its name claims ("cannot be read as a video of type WebM").
using TLocalizeText = std::function<std::string(const std::string&)>;
std::string InputErrorReason(const TFileError& error, const TLocalizeText& localize);

// The information text of a loaded input ("AVI file '%s',%s%d x %d, %d frames" or its bitmap
// form) from the translated format, with MaskImage's size.
std::string InputInfoText(const std::string& format, const TAnimInput& input, const TDIB& mask);
// The translated format of an input (a form of its own for one frame); a video of another type
// than AVI is named by its type ("MP4 file '%s',...").
std::string InputInfoFormat(const TAnimInput& input, const TLocalizeText& localize);

// "AVI file length: %8.2f s" of `frames` at `framesPerSecond`, from the translated format.
std::string LengthText(const std::string& format, int frames, int framesPerSecond);
extern const char kLengthFormat[];

// Where a w x h mask lands in a W x H preview: as large as fits with its aspect kept, centred
// (the spare width or height halved and rounded, halves to even). Empty for an empty picture.
TFitRect PreviewPlacement(int W, int H, int w, int h);

// One stereogram from MaskImage: ReloadPix(false), the blender when given (in place, with the
// status text "Applying blending..."), then the host's ShowPreview. Throws TFileError when the
// texture file of texture mode is missing, since ReloadPix would then leave the last picture.
void RenderCurrentFrame(TEngine& engine, const TBlender* blender);

// The side of a run that shows it.
class TAnimRunHost {
 public:
  virtual ~TAnimRunHost() = default;
  virtual void SetRunProgress(int position, int maximum) = 0;
  virtual void FrameLoaded() {}  // MaskImage holds the next input frame (the dialog's preview)
};

enum class TAnimResult {
  Done,         // every frame written
  Cancelled,    // CancelRequested after a written frame
  WriteFailed,  // a frame could not be written, or not read from the input AVI
  InputFailed,  // the input AVI could not be opened
  NoInput,      // nothing was loaded
  NoFrames,     // the input gave no frame: no file is written, so nothing is reported done
};
// The status text of a result, in English (the caller translates it).
const char* AnimResultText(TAnimResult result);
// The same translated, naming the type of the `input` or `output` video where it says AVI.
std::string AnimResultText(TAnimResult result, const std::string& input, const std::string& output,
                           const TLocalizeText& localize);

struct TAnimRun {
  std::string OutputFile;
  int FrameRate = 25;
  const TBlender* Blender = nullptr;  // null: no blending
  TAnimRunHost* Host = nullptr;       // null: nothing shown
  // Reads the next frame and writes the last one while rendering the current one; the file is
  // the same either way.
  bool Pipelined = true;
};

struct TAnimOutcome {
  TAnimResult Result = TAnimResult::Done;
  int FramesWritten = 0;
  int FailedFrame = -1;  // the input frame of a failed read or write
  bool ReadFailed = false;
  std::string Reason;  // the writer's text of a failed write
  std::string
      SavedAs;  // where a cancelled run's file went (a free name when the output's was taken)
};

// Renders every frame of `input` into the AVI file `run.OutputFile`. The output is opened with
// the first rendered frame, so that an 8-bit stream's palette is the stereograms' own; every
// frame is then checked to have that size and depth. A sequence's frames become the current
// mask file (Params.MaskFileName) as they are rendered. CancelRequested is cleared when the run
// stops; a cancel still writes the frame in hand as the last one and keeps the file, never over an
// earlier file of that name (it goes to a free name beside it, in SavedAs). A run that
// fails or throws discards its output, so an earlier file of that name stays as it was. Every
// call to the engine's host and to run.Host is made on the calling thread.
TAnimOutcome RenderAnimation(TEngine& engine, TVideoPort& video, const TAnimInput& input,
                             const TAnimRun& run);
