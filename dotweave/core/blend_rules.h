#pragma once
// The blending dialog's preview size: the picture scaled to the preview box by comparing the
// whole-number quotients of width and height (a 4:3 picture in a 269 x 205 box gives 273 x 205;
// the box shrinks it to fit when it shows it). Never below 1 x 1 for a picture that is not empty.
#include "dotweave/core/window_rules.h"

TPixelSize BlendPreviewSize(int width, int height, int boxWidth, int boxHeight);
