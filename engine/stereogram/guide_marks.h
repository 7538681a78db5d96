#pragma once
// Guides for the eyes: two marks centred above the stereogram, one repetition period apart, so
// that they are seen at the depth of the background. They stand on a plain band added on top;
// the stereogram below it stays whole.
#include "platform/dib.h"

// The values of the setting "GuideDots".
enum class TGuideMarks { None = 0, Dots = 1, Triangles = 2 };

// Where the marks of a picture `width` wide with this period go.
struct TGuideBand {
  int height = 0;  // rows added on top
  int size = 0;    // a mark's width and height
  int left = 0;    // centre column of the left mark; the right one is left + period
  int period = 0;
};
TGuideBand GuideBandFor(int width, int period);

// Puts the band with the marks on top of an 8- or 24-bit picture: the band in the lightest
// colour of the picture (white in 24 bits, the lightest entry of the table in 8 bits), the marks
// in the darkest. None, an empty picture or a period below 2 leave the picture as it is.
void AddGuideMarks(TDIB& picture, TGuideMarks marks, int period);
