#pragma once
// Errors of the engine's own making (an empty mask, mismatched pictures). Readers throw
// TFileError instead; windows and command-line tools catch both as std::runtime_error. The
// message is English; windows translate it (with its values apart, platform/errors.h).
#include "platform/errors.h"

class TRenderError : public TFormattedError {
 public:
  using TFormattedError::TFormattedError;
};
