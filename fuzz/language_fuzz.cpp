// Language files are edited by hand; no file may crash the localizer or make a lookup fail.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_file.h"
#include "shared/core/localizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TFuzzFile file(data, size);
  TLocalizer localizer(file.Path());
  for (const char* text : {"&File", " Press ESC to skip", "Line one\nline two", "a=b", "", "  "})
    (void)localizer.Localize(text);
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)DecodeLanguageText(EncodeLanguageText(text));
  return 0;
}
