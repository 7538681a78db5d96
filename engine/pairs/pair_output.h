#pragma once
// The render's other output: instead of the stereogram, a stereo pair or an anaglyph of the depth
// mask and a picture of the scene. The picture is the texture file ("FonFileName"), whatever
// "Randm" says, stretched over the rectangle the fitted mask covers; the views have the
// stereogram's size ("PWidth" x "PHeight"), filled by the mask as far as its aspect allows
// ("PerSent" is the stereogram's alone), and its depth ("DDepth", and "Base" unless
// "PairStrength" is set). ReloadPix makes it when "OutputKind" is 1.
#include <string>

#include "engine/core/stereo_params.h"
#include "engine/pairs/pair_layouts.h"

inline constexpr int kOutputStereogram = 0;
inline constexpr int kOutputPair = 1;

inline bool IsPairOutput(const TStereoParams& params) { return params.OutputKind == kOutputPair; }

// "PairLayout" as a still layout: a motion layout or a name not in the list gives cross.
TPairLayout StillPairLayout(const std::string& name);

// The views' strength and depth: "PairStrength" percent, or the stereogram's own when it is 0.
TViewParams PairViewParams(const TStereoParams& params);

// The message when the picture of the scene is missing (the caller translates it).
extern const char kNoPairPicture[];

// Reads the picture of the scene in 24 bits. TFileError when it is missing, cannot be read or is
// empty.
TDIB LoadScenePicture(const std::string& fileName);

// The still picture of `params`' layout from a mask as `kind` says it is stored and the picture.
TDIB MakeOutputPair(const TDIB& mask, TMaskDepth kind, const TDIB& picture,
                    const TStereoParams& params);
