/*
 * Two tests on the output kind: a stereogram needs nothing more, while a pair depends on its
 * texture file and ignores Randm.
 */
#include "dotweave/core/preview_rules.h"

#include "engine/pairs/pair_output.h"
#include "platform/atomic_file.h"

bool PreviewRendersOutput(const TStereoParams& params) {
  return !IsPairOutput(params) || FileExists(params.FonFileName);
}

bool RandomDotsInUse(const TStereoParams& params) { return params.Randm && !IsPairOutput(params); }
