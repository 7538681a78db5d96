#pragma once
// What a live preview may show, one rule for the main window and every dialog that previews.
#include "engine/core/stereo_params.h"

// The preview renders stereograms only: a pair or an anaglyph shows when it is rendered for real.
bool PreviewRendersOutput(const TStereoParams& params);

// Whether random dots make the pattern: a pair takes its picture from the texture file whatever
// "Randm" says.
bool RandomDotsInUse(const TStereoParams& params);
