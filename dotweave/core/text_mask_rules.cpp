#include "dotweave/core/text_mask_rules.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/utf8.h"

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

namespace {

// Letters and digits of every script stay in the name; spaces, punctuation and symbols (the
// Latin-1 ones, the general punctuation up to the misc. symbols, the CJK ones) separate words.
bool NameCharacter(char32_t c) {
  if (c < 0x80)
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  if (c == kBadCodePoint || c <= 0xBF || c == 0xD7 || c == 0xF7) return false;
  if ((c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F)) return false;
  if ((c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c >= 0xFFF0) return false;
  return true;
}

}  // namespace

std::string TextMaskFileStem(const std::string& text) {
  constexpr std::size_t kLongest = 40;  // characters, not bytes
  std::string stem;
  std::size_t characters = 0;
  bool gap = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto [code, length] = NextCodePoint(text, i);
    const std::size_t at = i;
    i += length;
    if (!NameCharacter(code)) {
      gap = characters > 0;
      continue;
    }
    if (characters + (gap ? 2 : 1) > kLongest) break;  // never a '_' at the end
    if (gap) {
      stem += '_';
      ++characters;
    }
    gap = false;
    stem.append(text, at, length);
    ++characters;
  }
  return stem.empty() ? "text" : stem;
}
