#pragma once
// The render pipeline: reads the mask and texture files, fits the mask, builds the pattern, renders
// and reports through the host's status bar. Readers' TFileError and the engine's TRenderError
// propagate to the caller; the busy state is switched off on every exit.
#include <string>

#include "engine/engine.h"

// Makes a new stereogram in OutputImage. With reloadMask false MaskImage must hold the mask.
// Does nothing when a needed file is missing. A mask or texture that cannot be read throws and
// leaves OutputImage and PatternImage as they were. The caller learns of a cancel from
// CancelRequested.
void ReloadPix(TEngine& engine, bool reloadMask);

// The render of ReloadPix on pictures already in memory, for renders that must not touch files or
// the status bar (the live preview): MaskImage holds the mask as read (fitted here), PatternImage
// in texture mode the texture as LoadInDib reads it. Throws as the renderer does.
void RenderLoaded(TEngine& engine);

// Reads a depth mask as the pipeline does: an 8-bit mask keeps its values. False, with `mask` left
// as it was, when the file does not exist; TFileError for a file that cannot be read or holds an
// empty picture.
bool LoadMaskImage(TDIB& mask, const std::string& fileName);

// Reads a BMP/DIB, JPEG, GIF or PNG file (told apart by content) into `picture`. False, with the
// picture left as it was, when the file does not exist. In 8-bit mode BMP and PNG pictures get the
// halftone palette, with the pixels of 1/4/8-bit ones moved to the nearest halftone entries of
// their colours.
bool LoadInDib(TDIB& picture, const std::string& fileName, int bitRate);

// Fills each "%d" of a (translated) format with the next number; "%%" gives "%". Other
// characters, stray "%" included, stand as they are.
std::string FormatNumbers(const std::string& format, std::initializer_list<int> numbers);
