#pragma once
// Masks and textures as every render reads them. Readers' TFileError propagates to the caller.
#include <string>

#include "platform/dib.h"

// Reads a depth mask as the pipeline does: an 8-bit mask keeps its values. False, with `mask` left
// as it was, when the file does not exist; TFileError for a file that cannot be read or holds an
// empty picture.
bool LoadMaskImage(TDIB& mask, const std::string& fileName);

// Reads a BMP/DIB, JPEG, GIF or PNG file (told apart by content) into `picture`. False, with the
// picture left as it was, when the file does not exist. In 8-bit mode BMP and PNG pictures get the
// halftone palette, with the pixels of 1/4/8-bit ones moved to the nearest halftone entries of
// their colours.
bool LoadInDib(TDIB& picture, const std::string& fileName, int bitRate);
