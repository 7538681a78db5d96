#pragma once
#include <ostream>

#include "cli_options.h"

// Renders and writes the stereogram; returns the exit status (0, 1 or 2) and writes one line to
// `err` on failure.
int RunRender(const TRenderOptions& options, std::ostream& err);

// Renders an animated mask into an AVI file of stereograms; the same exit statuses. No output
// is left behind when the run fails.
int RunAnimate(const TRenderOptions& options, std::ostream& err);

// Writes a stereo pair, an anaglyph or a wiggle of a mask and a picture; the same exit statuses.
// No output is left behind, and an earlier file stays, when the run fails.
int RunPair(const TRenderOptions& options, std::ostream& err);

// Writes the depth mask of a text (TTextMaskSpec of the options); the same exit statuses, nothing
// written when the text cannot be made into a mask.
int RunText(const TRenderOptions& options, std::ostream& err);
