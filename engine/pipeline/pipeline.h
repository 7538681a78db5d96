#pragma once
// The render pipeline: reads the mask and texture files, fits the mask, builds the pattern, renders
// and reports through the host's status bar. Readers' TFileError and the engine's TRenderError
// propagate to the caller; the busy state is switched off on every exit.
#include <string>

#include "engine/core/engine.h"
#include "engine/core/picture_input.h"

// Makes a new stereogram in OutputImage. With reloadMask false MaskImage must hold the mask.
// Does nothing when a needed file is missing. A mask or texture that cannot be read throws and
// leaves OutputImage and PatternImage as they were. The caller learns of a cancel from
// CancelRequested.
void ReloadPix(TEngine& engine, bool reloadMask);

// The render of ReloadPix on pictures already in memory, for renders that must not touch files or
// the status bar (the live preview): MaskImage holds the mask as read (fitted here), PatternImage
// in texture mode the texture as LoadInDib reads it. Throws as the renderer does.
void RenderLoaded(TEngine& engine);

// Fills each "%d" of a (translated) format with the next number; "%%" gives "%". Other
// characters, stray "%" included, stand as they are.
std::string FormatNumbers(const std::string& format, std::initializer_list<int> numbers);
