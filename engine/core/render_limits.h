#pragma once
// The limits every render keeps, whatever the settings say: the renderer, the pattern makers and
// the settings check share them.
#include "engine/core/stereo_params.h"

// Link arrays hold positions in 16 bits: an oversampled row has at most this many positions.
inline constexpr int kMaxRowPositions = 65535;

// The period a render uses: Base held within 2 and PWidth.
int RenderBase(const TStereoParams& params);

// The bit depth a render uses: 8 when BitRate says 8, else 24.
int RenderBitCount(const TStereoParams& params);
