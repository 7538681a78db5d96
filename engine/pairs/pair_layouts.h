#pragma once
// Ways of showing a pair of views: side by side for crossed or parallel eyes, one over the other,
// red-cyan anaglyphs for glasses, and motion (two views in turn, or a sweep over many) for
// everyone. Pictures come out 24-bit.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/pairs/view_synthesis.h"
#include "platform/dib.h"

enum class TPairLayout {
  kCross,          // right view on the left, for crossed eyes
  kParallel,       // left view on the left, for parallel eyes and viewers
  kOverUnder,      // left view on top
  kAnaglyph,       // red-cyan, least-squares matrices
  kAnaglyphPlain,  // red from the left view, green and blue from the right
  kWiggle,         // motion: left and right in turn
  kSweep,          // motion: views from left to right and back
};

// The layouts' names on the command line and in the settings file ("cross", "parallel",
// "over-under", "anaglyph", "anaglyph-plain", "wiggle", "sweep"), in this order.
const std::vector<std::string>& PairLayoutNames();
std::string PairLayoutName(TPairLayout layout);
// False, with `layout` as it was, for a name not in the list (exact, lower case).
bool ParsePairLayout(const std::string& name, TPairLayout& layout);

bool IsMotionLayout(TPairLayout layout);

// Colour matrices of a red-cyan anaglyph: out = Left * l + Right * r on the stored channel values,
// rows the output's red, green, blue, columns the input's red, green, blue.
struct TAnaglyphMatrices {
  double Left[3][3];
  double Right[3][3];
};
const TAnaglyphMatrices& PlainAnaglyph();
// The least-squares pair (see pair_layouts.cpp for the model they are solved from).
const TAnaglyphMatrices& LeastSquaresAnaglyph();

// Both views must have the same size; each channel rounded and held within 0..255.
TDIB Anaglyph(const TDIB& left, const TDIB& right, const TAnaglyphMatrices& matrices);

// A still layout of the two views (width x 2 for side by side, height x 2 for over-under, the
// views' size for anaglyphs). Throws std::invalid_argument for a motion layout.
TDIB ComposePair(const TStereoViews& views, TPairLayout layout);

// The eyes of a motion layout's views, left to right: wiggle the two eyes of a pair; sweep
// `views` eyes (at least 2) evenly from the left eye to the right. Empty for a still layout.
std::vector<double> MotionEyes(TPairLayout layout, int views);
// The views' indices in showing order for one loop: there and back without repeating the ends.
std::vector<int> MotionOrder(int views);

// The one picture of a still layout (std::invalid_argument for a motion layout). A picture larger
// than kMaxPictureSide a side is a TRenderError before any view is made.
TDIB MakePairPicture(const TViewSource& source, const TViewParams& params, TPairLayout layout);
// The views of a motion layout, in the order of MotionEyes.
std::vector<TDIB> MakeMotionViews(const TViewSource& source, const TViewParams& params,
                                  TPairLayout layout, int views);

// The views of a motion layout made one at a time, as a video writer takes them: a sweep of many
// large views would not fit in memory at once. At most `keptBytes` of views are kept (at least
// one view), the ones used last; a view not kept is made again when it is shown again.
class TMotionViews {
 public:
  TMotionViews(const TViewSource& source, const TViewParams& params, TPairLayout layout, int views,
               std::size_t keptBytes);
  int Count() const { return static_cast<int>(eyes_.size()); }
  // View `i` (0 .. Count() - 1, in the order of MotionEyes); valid until the next call.
  const TDIB& View(int i);
  int Made() const { return made_; }  // views synthesized so far

 private:
  const TViewSource& source_;
  TDisparity disparity_;
  std::vector<double> eyes_;
  std::size_t kept_;                       // how many views may be kept
  std::vector<std::pair<int, TDIB>> lru_;  // the kept views, the one used last at the back
  int made_ = 0;
};
