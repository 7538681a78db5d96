#include "dotweave/core/text_mask_rules.h"

#include <algorithm>
#include <cmath>

TTextMaskSpec PreviewTextMaskSpec(const TTextMaskSpec& spec, int longestSide) {
  const int longest = std::max(spec.Width, spec.Height);
  const int shortest = std::min(spec.Width, spec.Height);
  if (longest <= longestSide || shortest < kMinTextMaskSide || longest > kMaxTextMaskSide)
    return spec;
  // The shorter side stays within what the engine accepts.
  const double scale = std::max(static_cast<double>(longestSide) / longest,
                                static_cast<double>(kMinTextMaskSide) / shortest);
  const auto scaled = [scale](int side) {
    return std::max(kMinTextMaskSide, static_cast<int>(std::lround(side * scale)));
  };
  TTextMaskSpec preview = spec;
  preview.Width = scaled(spec.Width);
  preview.Height = scaled(spec.Height);
  // 0 means "fit" and "automatic"; a given size or edge must stay given.
  if (spec.FontSize > 0) preview.FontSize = std::max(1.0, spec.FontSize * scale);
  if (spec.Edge > 0) preview.Edge = std::max(1, static_cast<int>(std::lround(spec.Edge * scale)));
  return preview;
}

std::string TextMaskFileStem(const std::string& text) {
  constexpr std::size_t kLongest = 40;
  std::string stem;
  bool gap = false;
  for (const char c : text) {
    const bool safe =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!safe) {
      gap = !stem.empty();
      continue;
    }
    if (stem.size() + (gap ? 2 : 1) > kLongest) break;  // never a '_' at the end
    if (gap) stem += '_';
    gap = false;
    stem += c;
  }
  return stem.empty() ? "text" : stem;
}
