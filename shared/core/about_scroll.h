#pragma once
// The scrolling credits of the about box, window-free: where the text stands in its window and how
// the text layer lies over the background.
#include <cstddef>
#include <cstdint>

struct TCreditsScroll {
  static constexpr int kWidth = 249;
  static constexpr int kHeight = 99;
  static constexpr int kFirstInterval = 1500;  // ms the text stands still after opening
  static constexpr int kInterval = 50;         // ms per pixel afterwards

  int Top = 0;         // top of the text rectangle in the window
  int TextHeight = 0;  // height of the drawn text

  // One tick: up by a pixel; once the whole text has left the window at the top it enters again
  // from the bottom, so a text taller than the window passes completely before it restarts.
  void Step() {
    --Top;
    if (Top <= -TextHeight) Top = kHeight;
  }
};

// Lays the text layer over the background, byte by byte: a zero byte of the layer shows the
// background's byte, so the layer's black is transparent.
inline void ComposeLayer(const std::uint8_t* layer, const std::uint8_t* background,
                         std::uint8_t* out, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) out[i] = layer[i] != 0 ? layer[i] : background[i];
}
