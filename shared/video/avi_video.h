#pragma once
// TVideoWriter: writes AVI files with one video stream ("Deepix video") frame by frame, keeps the
// compression options, and reads frames of existing AVI files. Uncompressed output is 24-bit BGR
// or 8-bit with the picture's colour table as the stream palette, bottom-up as players expect;
// with a codec chosen, frames go through that encoder (8-bit pictures converted to true colour).
// Failures are reported through the boolean results, ErrorText and InputError; nothing is shown.
// A file is written beside the target and takes its place only when CloseOutput finishes it
// whole: a failed open, frame or close, DiscardOutput and the destructor leave the earlier file
// as it was and nothing beside it.
//
// Threads: one writer is used by one thread at a time. The animation loops open and close on
// the caller's thread and hand WriteFrame to their writer job; the caller waits for that job
// (TBackgroundJob::Wait) before it calls anything else of the writer, ErrorText included.
// Reading (OpenInput .. CloseInput) and writing are apart: a reader job may call ReadFrame while
// the writer job calls WriteFrame on the same object.
// The compression dialog that edits the options is ChooseCompression in
// shared/ui/compression_dialog.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/dib.h"
#include "shared/video/compress_options.h"

class TAviOutputStream;
class TFileReplacement;
class TAviInputStream;

// What a reader is opened for: every frame (the length is exact), or only the first frame, as a
// preview needs (the length is what the container states or its duration gives, never counted).
enum class TVideoReadMode { kAllFrames, kFirstFrame };

class TVideoWriter {
 public:
  TVideoWriter();
  ~TVideoWriter();
  TVideoWriter(const TVideoWriter&) = delete;
  TVideoWriter& operator=(const TVideoWriter&) = delete;

  // Writing. The caller keeps the picture's size and depth between OpenOutput and CloseOutput and
  // hands WriteFrame the picture's pixel data (TDIB layout, top-down), frame indices 0, 1, 2...
  bool OpenOutput(const TDIB* picture, const std::string& fileName);
  bool SetFrameRate(std::uint16_t framesPerSecond);  // takes effect at the next OpenOutput
  bool WriteFrame(const void* bits, int index);
  bool CloseOutput();     // finishes the file and puts it in place
  // Finishes the file but never over an earlier one: `savedAs` is the name it got (the first
  // free one beside the target when the target's name is taken).
  bool CloseOutputBeside(std::string& savedAs);
  void DiscardOutput();   // drops the open output; the earlier file stays
  bool OutputOpen() const { return output_ != nullptr; }

  // The quality in percent that a dwQuality of 0 ("default") gives this writer's files:
  // kDefaultQualityPercent, or kDefaultMaskQualityPercent for depth masks.
  void SetDefaultQuality(int percent) { defaultQuality_ = percent; }
  int DefaultQuality() const { return defaultQuality_; }
  void GetCompressOptions(TCompressOptions& options) const;
  void SetCompressOptions(const TCompressOptions& options);  // fccType is always "vids"
  void CodecName(std::string& text) const;
  // The text of the last failed write: a size the output type cannot take, a failed write with
  // the system's reason; `text` is left as it is for codes without one.
  void ErrorText(std::string& text) const;
  std::int32_t LastWriteResult() const { return lastWriteResult_; }
  // The size and depth of the open output's picture (0 when none is open).
  int OutputWidth() const { return outWidth_; }
  int OutputHeight() const { return outHeight_; }
  int OutputBitCount() const { return outBitCount_; }
  // The code actually used by the open output: 0 when it writes uncompressed frames.
  std::uint32_t OutputCodec() const;

  // Reading. A failed OpenInput keeps the reader's message (file name and reason) for a window
  // that wants to say why.
  bool OpenInput(const std::string& fileName, TVideoReadMode mode = TVideoReadMode::kAllFrames);
  const std::string& InputError() const { return inputError_; }
  std::int64_t InputLength() const;  // frames; 0 when no input is open
  std::int64_t InputStart() const;   // index of the first frame
  bool ReadFrame(std::int64_t index, TDIB& target);
  bool CloseInput();

 private:
  void KeepSystemReason(std::int32_t code);
  bool FinishOutput(const std::function<void()>& commit);

  std::uint16_t frameRate_ = 25;
  int defaultQuality_;
  TCompressOptions options_;
  std::unique_ptr<TFileReplacement> replacement_;  // declared first: outlives output_
  std::unique_ptr<TAviOutputStream> output_;
  std::unique_ptr<TAviInputStream> input_;
  std::int32_t lastWriteResult_ = 0;
  std::string inputError_;
  std::string moduleError_;  // why the video module could not be loaded
  std::string errorDetail_;  // the last failure in the user's terms, when codes say too little
  int outWidth_ = 0, outHeight_ = 0, outBitCount_ = 0;
  bool broken_ = false;  // a frame failed: the file is not worth keeping
};

// The name of the AVI stream both programs write.
inline constexpr char kAviStreamName[] = "Deepix video";
