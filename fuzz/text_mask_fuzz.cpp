// The text of a text mask is typed or pasted by the user, or given on a command line: any bytes
// must give a mask or a refusal, never a crash. The first byte picks the style and the fitting.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/masks/text_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  TTextMaskSpec spec;
  const std::uint8_t style = data[0];
  spec.Text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  spec.Width = 96;
  spec.Height = 48;
  spec.Bold = style & 1;
  spec.Italic = style & 2;
  spec.FontSize = style & 4 ? 12 : 0;
  spec.Profile = style & 8 ? TEdgeProfile::Round : TEdgeProfile::Flat;
  spec.Align = static_cast<TTextAlign>((style >> 4) % 3);
  try {
    const TTextMask mask = MakeTextMask(spec);
    (void)TextMaskPicture(mask);
  } catch (const TTextMaskError&) {
  }
  return 0;
}
