#pragma once
// UTF-8 as the programs read it from users: one decoding rule for every text typed or stored.
#include <cstddef>
#include <string_view>
#include <utility>

// The value NextCodePoint gives for a byte that starts no well-formed sequence.
inline constexpr char32_t kBadCodePoint = 0xFFFFFFFF;

// The code point at text[i] and its length in bytes; {kBadCodePoint, 1} for a byte that starts no
// well-formed UTF-8 sequence (overlong forms, surrogates and values past U+10FFFF included).
inline std::pair<char32_t, std::size_t> NextCodePoint(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return {lead, 1};
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || i + length > text.size()) return {kBadCodePoint, 1};
  char32_t code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {kBadCodePoint, 1};
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return {kBadCodePoint, 1};
  return {code, length};
}
