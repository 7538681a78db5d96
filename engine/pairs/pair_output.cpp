/*
 * Turns the render settings into a still stereo pair or anaglyph. StillPairLayout and
 * PairViewParams map settings to a layout and view strength, LoadScenePicture reads the scene
 * picture, and MakeOutputPair fits mask and picture into one view source and composes the result.
 */
#include "engine/pairs/pair_output.h"

#include "engine/core/picture_input.h"
#include "engine/pairs/view_synthesis.h"
#include "platform/errors.h"

const char kNoPairPicture[] =
    "A stereo pair needs a picture of the scene: open it as the texture (Texture > Open Texture).";

TPairLayout StillPairLayout(const std::string& name) {
  TPairLayout layout = TPairLayout::kCross;
  // MakePairPicture throws for motion layouts, so those fall back to cross as well.
  if (!ParsePairLayout(name, layout) || IsMotionLayout(layout)) return TPairLayout::kCross;
  return layout;
}

TViewParams PairViewParams(const TStereoParams& params) {
  // A PairStrength of 0 or below takes the stereogram's period; for example, Base 110 on PWidth
  // 800 gives 13.75 percent.
  const double strength = params.PairStrength > 0 ? params.PairStrength : StereoStrength(params);
  return TViewParams{strength, params.DDepth};
}

TDIB LoadScenePicture(const std::string& fileName) {
  TDIB picture;
  // LoadInDib returns false only when the file does not exist.
  if (!LoadInDib(picture, fileName, 24)) throw TFileError(fileName, "file not found");
  if (picture.Empty()) throw TFileError(fileName, "the picture is empty");
  return picture;
}

TDIB MakeOutputPair(const TDIB& mask, TMaskDepth kind, const TDIB& picture,
                    const TStereoParams& params) {
  // The fill percentage frames a stereogram's mask; a pair's views fill their frame, so the mask
  // and the picture are fitted at 100 percent.
  const TViewSource source =
      MakeViewSource(mask, kind, picture, params.PWidth, params.PHeight, 100);
  return MakePairPicture(source, PairViewParams(params), StillPairLayout(params.PairLayout));
}
