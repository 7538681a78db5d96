#pragma once
// The user's message of an error, in the program's language. A formatted error (platform/errors.h)
// has its English format translated before its values are filled in; a file error keeps its file
// name in front and has its reason translated the same way. Any other error's text comes from a
// library or the system and is shown as it is.
#include <exception>
#include <string>

#include "shared/core/localizer.h"

std::string LocalizedError(const std::exception& error, const TLocalizeText& localize);
