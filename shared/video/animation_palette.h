#pragma once
// One colour table for a whole animation, for GIF output of true-colour frames: every frame's
// colours are counted as it comes; 256 or fewer become the table as they are (kept exactly),
// more are cut down by median cut over a 5-bit-per-channel histogram of all frames. Frames map
// to the nearest entry, never dithered: dithering blurs the dots the eyes lock on. Window-free.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/color.h"

class TNearestPalette;

class TAnimationPalette {
 public:
  TAnimationPalette();
  ~TAnimationPalette();
  // Counts packed BGR pixels.
  void Add(const std::uint8_t* bgr, std::size_t pixels);
  // The table of everything added; unused entries are black. Call after the last Add.
  const TColorTable& Build();
  bool Exact() const { return exact_.size() <= 256; }
  // Indices of packed BGR pixels into the built table.
  void Map(const std::uint8_t* bgr, std::size_t pixels, std::uint8_t* indices);

 private:
  struct TBin {
    std::uint64_t count = 0, b = 0, g = 0, r = 0;
  };
  std::vector<std::uint64_t> seen_;  // one bit per 24-bit colour
  std::vector<std::uint32_t> exact_;  // the colours seen, while they are at most 257
  std::vector<TBin> bins_;
  TColorTable table_{};
  std::unique_ptr<TNearestPalette> nearest_;
};
