#pragma once
// The shaded view of the model as a picture that lies exactly on its depth mask: the same
// placement, size and fitting as the mask (projected straight along z), so that each shaded
// pixel is where its depth is. A stereo pair, an anaglyph or a wiggle of the model takes the two
// together.
#include "maskwright/core/mask_core.h"
#include "platform/dib.h"

// The picture's background, as the 3D view's; a shaded pixel is never this black.
inline constexpr TColor kViewPictureBackground = 0;

// A 24-bit PicWidth x PicHeight picture of the model as placed now: every pixel whose depth the
// mask of this placement keeps (not 0) takes the colour of the face that gave that depth, shaded
// as the 3D view shades it; every other pixel is the background. The core, its mask included,
// is left as it is.
TDIB RenderViewPicture(const TMaskCore& core);
