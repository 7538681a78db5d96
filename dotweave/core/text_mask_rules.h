#pragma once
// The text-mask dialog's rules, apart from its widgets: the smaller mask its live preview makes
// (the same layout, fewer pixels) and the file name a new mask gets from its text.
#include <string>

#include "engine/masks/text_mask.h"

// `spec` scaled so that its longer side is at most `longestSide` pixels: the font size and the
// edge shrink with it, so the text lies where the full-size mask puts it. A spec that is already
// that small, or whose size the engine refuses anyway, comes back as it is.
TTextMaskSpec PreviewTextMaskSpec(const TTextMaskSpec& spec, int longestSide);

// A file name stem from the text: letters and digits of every script and '-' kept, every other
// run of characters (spaces, punctuation, symbols, '/', bytes that are not UTF-8) one '_', at
// most 40 characters; "text" when nothing is left. Never a path.
std::string TextMaskFileStem(const std::string& text);
