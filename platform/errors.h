#pragma once
// Readers and writers throw TFileError, whose message names the file and the reason, ready to be
// shown to the user ("mask.bmp: truncated file"). Windows and command-line tools catch it.
//
// A message that carries values (numbers, file names) keeps its English format, with the places
// %1..%9, apart from the values, so that a window translates the format before it fills the
// values in; what() is always the English message, filled.
#include <stdexcept>
#include <string>
#include <vector>

// `format` with each %1..%9 replaced by the value of that number; a place without a value, and
// every other '%', stay as written.
std::string FillMessage(const std::string& format, const std::vector<std::string>& values);

class TFormattedError : public std::runtime_error {
 public:
  explicit TFormattedError(const std::string& message) : TFormattedError(message, {}) {}
  TFormattedError(const std::string& format, std::vector<std::string> values)
      : std::runtime_error(FillMessage(format, values)),
        format_(format),
        values_(std::move(values)) {}
  const std::string& Format() const { return format_; }
  const std::vector<std::string>& Values() const { return values_; }

 private:
  std::string format_;
  std::vector<std::string> values_;
};

class TFileError : public std::runtime_error {
 public:
  TFileError(const std::string& fileName, const std::string& reason)
      : TFileError(fileName, reason, {}) {}
  // A reason with values: "cannot read frame %1".
  TFileError(const std::string& fileName, const std::string& reasonFormat,
             std::vector<std::string> values)
      : std::runtime_error(fileName + ": " + FillMessage(reasonFormat, values)),
        fileName_(fileName),
        reason_(FillMessage(reasonFormat, values)),
        reasonFormat_(reasonFormat),
        values_(std::move(values)) {}
  const std::string& FileName() const { return fileName_; }
  const std::string& Reason() const { return reason_; }
  const std::string& ReasonFormat() const { return reasonFormat_; }
  const std::vector<std::string>& Values() const { return values_; }

 private:
  std::string fileName_;
  std::string reason_;
  std::string reasonFormat_;
  std::vector<std::string> values_;
};
