#pragma once
// "Make stereogram": the mask the stereogram program is started with.
#include <string>

#include "platform/dib.h"

// The program that makes stereograms, and the folder of the build tree it is built in.
inline constexpr char kStereogramProgram[] = "Dotweave";
inline constexpr char kStereogramProgramFolder[] = "dotweave";

// Writes `mask` as a PNG into `folder`, named after the model file ("torus.3ds" gives
// "torus.png", "torus_2.png" when that exists: a file already there is never written over).
// Returns the path written; throws TFileError when it cannot be written.
std::string WriteStereogramMask(const TDIB& mask, const std::string& folder,
                                const std::string& modelFile);
