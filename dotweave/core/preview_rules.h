#pragma once
// What a live preview may show, one rule for the main window and every dialog that previews.
#include "engine/core/stereo_params.h"

// Whether the preview can render the output: a stereogram always, a pair or an anaglyph once its
// picture of the scene (the texture file) exists.
bool PreviewRendersOutput(const TStereoParams& params);

// Whether random dots make the pattern: a pair takes its picture from the texture file whatever
// "Randm" says.
bool RandomDotsInUse(const TStereoParams& params);
