#include "dotweave/core/preview_rules.h"

#include "engine/pairs/pair_output.h"

bool PreviewRendersOutput(const TStereoParams& params) { return !IsPairOutput(params); }

bool RandomDotsInUse(const TStereoParams& params) { return params.Randm && !IsPairOutput(params); }
