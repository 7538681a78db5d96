#include "shared/video/avi_video.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "shared/video/video_codecs.h"
#include "shared/video/video_module.h"

TVideoWriter::TVideoWriter() : defaultQuality_(kDefaultQualityPercent) {}

// An output still open was not finished by its owner: it goes, the earlier file stays.
TVideoWriter::~TVideoWriter() { DiscardOutput(); }

bool TVideoWriter::OpenOutput(const TDIB* picture, const std::string& fileName) {
  if (!picture) return false;
  DiscardOutput();
  errorDetail_.clear();
  if (picture->Empty()) {
    lastWriteResult_ = avierr::kBadFormat;
    return false;
  }
  // A size the type's codec cannot take is said in the user's terms, before a file is made.
  errorDetail_ = OutputSizeProblem(fileName, picture->Width(), picture->Height(),
                                   [](const std::string& text) { return text; });
  if (!errorDetail_.empty()) {
    lastWriteResult_ = avierr::kBadSize;
    return false;
  }
  // Frames go to a new file beside the target, which takes the target's place only when
  // CloseOutput finishes it: every failure before that leaves the earlier file as it was.
  std::error_code ec;
  try {
    if (std::filesystem::is_directory(fileName, ec)) throw TFileError(fileName, "is a folder");
    replacement_ = std::make_unique<TFileReplacement>(fileName);
  } catch (const TFileError&) {
    lastWriteResult_ = avierr::kFileOpen;
    return false;
  }
  TCompressOptions used = options_;
  used.dwQuality = QualityPercent(options_.dwQuality, defaultQuality_) * 100;
  std::int32_t code = 0;
  try {
    output_ = VideoModule().CreateOutput(*picture, replacement_->TempPath(), frameRate_, used,
                                         code);
  } catch (const TFileError& e) {
    moduleError_ = e.what();
    code = avierr::kNoCompressor;
  }
  if (!output_) {
    replacement_.reset();
    // Kept so the caller's "Error writing frame" message can say why.
    lastWriteResult_ = code;
    return false;
  }
  broken_ = false;
  outWidth_ = picture->Width();
  outHeight_ = picture->Height();
  outBitCount_ = picture->BitCount();
  return true;
}

bool TVideoWriter::SetFrameRate(std::uint16_t framesPerSecond) {
  // A rate of 0 would make a file no player can time; one frame a second is the slowest we write.
  frameRate_ = framesPerSecond == 0 ? 1 : framesPerSecond;
  return true;
}

bool TVideoWriter::WriteFrame(const void* bits, int index) {
  if (!output_) return false;
  lastWriteResult_ = output_->Write(static_cast<const std::uint8_t*>(bits), index);
  KeepSystemReason(lastWriteResult_);
  // A refused frame (no pixels, an index out of order) leaves the file as it was; any other
  // failure may have left part of a frame in it.
  if (lastWriteResult_ != 0 && lastWriteResult_ != avierr::kBadParam) broken_ = true;
  return lastWriteResult_ == 0;
}

bool TVideoWriter::CloseOutput() {
  return FinishOutput([this] { replacement_->Commit(); });
}

bool TVideoWriter::CloseOutputBeside(std::string& savedAs) {
  savedAs.clear();
  return FinishOutput([this, &savedAs] { savedAs = replacement_->CommitBeside(); });
}

bool TVideoWriter::FinishOutput(const std::function<void()>& commit) {
  if (!output_) return false;
  const std::int32_t code = output_->Close();
  KeepSystemReason(code);
  output_.reset();
  outWidth_ = outHeight_ = outBitCount_ = 0;
  if (code != 0) lastWriteResult_ = code;
  if (code != 0 || broken_) {
    replacement_.reset();
    return false;
  }
  try {
    commit();
  } catch (const TFileError& e) {
    lastWriteResult_ = avierr::kFileWrite;
    errorDetail_ = e.Reason();
    replacement_.reset();
    return false;
  }
  replacement_.reset();
  return true;
}

void TVideoWriter::DiscardOutput() {
  output_.reset();
  replacement_.reset();
  outWidth_ = outHeight_ = outBitCount_ = 0;
}

std::uint32_t TVideoWriter::OutputCodec() const { return output_ ? output_->Codec() : 0; }

void TVideoWriter::GetCompressOptions(TCompressOptions& options) const { options = options_; }

void TVideoWriter::SetCompressOptions(const TCompressOptions& options) {
  options_ = options;
  options_.fccType = kStreamTypeVideo;
}

void TVideoWriter::CodecName(std::string& text) const {
  text = CodecDisplayName(options_.fccHandler);
}

// A failed write says the system's reason too (a full disk, a file too large).
void TVideoWriter::KeepSystemReason(std::int32_t code) {
  if (code != avierr::kFileWrite || !output_) return;
  if (const int err = output_->SystemError(); err != 0)
    errorDetail_ = std::string(AviErrorText(code)) + ": " + std::strerror(err);
}

void TVideoWriter::ErrorText(std::string& text) const {
  if (!moduleError_.empty() && lastWriteResult_ == avierr::kNoCompressor)
    text = moduleError_;
  else if (!errorDetail_.empty() && lastWriteResult_ != 0)
    text = errorDetail_;
  else if (const char* message = AviErrorText(lastWriteResult_))
    text = message;
}

bool TVideoWriter::OpenInput(const std::string& fileName, TVideoReadMode mode) {
  input_.reset();
  inputError_.clear();
  try {
    input_ = VideoModule().OpenInput(fileName, mode);
  } catch (const TFileError& e) {
    inputError_ = e.what();
  }
  return input_ != nullptr;
}

std::int64_t TVideoWriter::InputLength() const { return input_ ? input_->Length() : 0; }

std::int64_t TVideoWriter::InputStart() const { return input_ ? input_->Start() : 0; }

bool TVideoWriter::ReadFrame(std::int64_t index, TDIB& target) {
  return input_ && input_->Read(index, target);
}

bool TVideoWriter::CloseInput() {
  if (!input_) return false;
  input_.reset();
  return true;
}
