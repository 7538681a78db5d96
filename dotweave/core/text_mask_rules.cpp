#include "dotweave/core/text_mask_rules.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

// The code point at text[i] and its length in bytes; length 1 and kBad for a byte that starts no
// well-formed UTF-8 sequence.
constexpr char32_t kBad = 0xFFFFFFFF;
std::pair<char32_t, std::size_t> NextCodePoint(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return {lead, 1};
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || i + length > text.size()) return {kBad, 1};
  char32_t code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {kBad, 1};
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return {kBad, 1};
  return {code, length};
}

// Letters and digits of every script stay in the name; spaces, punctuation and symbols (the
// Latin-1 ones, the general punctuation up to the misc. symbols, the CJK ones) separate words.
bool NameCharacter(char32_t c) {
  if (c < 0x80)
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  if (c == kBad || c <= 0xBF || c == 0xD7 || c == 0xF7) return false;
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
