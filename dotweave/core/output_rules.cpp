/*
 * Maps between the fixed list of output choices and the OutputKind and PairLayout settings. Item 0
 * is the stereogram and items 1 to 5 are pair layouts. OutputItem searches only the pair items for
 * the still layout and falls back to the cross-eyed pair at 1.
 */
#include "dotweave/core/output_rules.h"

namespace {

constexpr TOutputChoice kChoices[] = {
    {"&Stereogram", "OutputStereogram1", kOutputStereogram, TPairLayout::kCross},
    {"&Cross-eyed pair", "OutputCross1", kOutputPair, TPairLayout::kCross},
    {"&Parallel pair", "OutputParallel1", kOutputPair, TPairLayout::kParallel},
    {"&Over-under pair", "OutputOverUnder1", kOutputPair, TPairLayout::kOverUnder},
    {"&Anaglyph (red-cyan)", "OutputAnaglyph1", kOutputPair, TPairLayout::kAnaglyph},
    {"Anaglyph, p&lain colors", "OutputAnaglyphPlain1", kOutputPair, TPairLayout::kAnaglyphPlain},
};

}  // namespace

std::span<const TOutputChoice> OutputChoices() { return kChoices; }

int OutputItem(const TStereoParams& params) {
  if (!IsPairOutput(params)) return 0;
  const TPairLayout layout = StillPairLayout(params.PairLayout);
  for (int i = 1; i < static_cast<int>(std::size(kChoices)); ++i)
    if (kChoices[i].layout == layout) return i;
  return 1;
}

void SetOutputItem(TStereoParams& params, int item) {
  // An out-of-range item leaves the settings unchanged.
  if (item < 0 || item >= static_cast<int>(std::size(kChoices))) return;
  const TOutputChoice& choice = kChoices[item];
  params.OutputKind = choice.kind;
  if (choice.kind == kOutputPair) params.PairLayout = PairLayoutName(choice.layout);
}
