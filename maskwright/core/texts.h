#pragma once
// Filling a translated text: its placeholder is replaced as text, never used as a printf format,
// so a language file cannot make a format read what is not there.
#include <string>

inline std::string ReplaceFirst(std::string text, const std::string& what,
                                const std::string& with) {
  const auto at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}
