/*
 * Picks the message by the error's dynamic type, formatted errors first, and translates the
 * English format before FillMessage fills in its values, so the lookup sees the format and not the
 * filled text.
 */
#include "shared/core/error_texts.h"

#include "platform/errors.h"

std::string LocalizedError(const std::exception& error, const TLocalizeText& localize) {
  const auto translate = [&](const std::string& format) {
    return localize ? localize(format) : format;
  };
  if (const auto* formatted = dynamic_cast<const TFormattedError*>(&error))
    return FillMessage(translate(formatted->Format()), formatted->Values());
  if (const auto* file = dynamic_cast<const TFileError*>(&error))
    return file->FileName() + ": " + FillMessage(translate(file->ReasonFormat()), file->Values());
  return error.what();
}
