/*
 * Writes the depth mask of a text as PNG or BMP. The output's format is checked before anything
 * else is read, the mask size comes from the stereogram settings unless a size was given, and a
 * substituted font or missing glyphs only produce warnings.
 */
#include <ostream>

#include "cli_setup.h"
#include "engine/core/stereo_settings.h"
#include "engine/masks/text_mask.h"
#include "platform/picture_file.h"
#include "render_command.h"

namespace {

// A mask keeps exact depths: PNG or BMP, never a lossy format.
TPictureFormat MaskFormat(const std::string& path) {
  const TPictureFormat format = PictureFormatOfName(path);
  if (format != TPictureFormat::Png && format != TPictureFormat::Bmp)
    throw TUsageError("a text mask is written as .png or .bmp: " + path);
  return format;
}

int MakeText(const TRenderOptions& options, std::ostream& err) {
  const TPictureFormat format = MaskFormat(options.output);
  TTextMaskSpec spec = options.text;
  // The settings from --config and --set are read only here, so a text with a size of its own
  // never opens the settings file.
  if (!options.textSizeGiven) {
    TStereoParams params;
    LoadStereoParams(LoadSettings(options), params);
    spec.Width = params.PWidth;
    spec.Height = params.PHeight;
  }
  TTextMask mask;
  try {
    mask = MakeTextMask(spec);
  } catch (const TTextMaskError& e) {
    throw TBadValueError(e.what());  // the text or the mask's values cannot make a mask
  }
  if (mask.FontSubstituted)
    err << "dotweave-cli: warning: font '" << spec.Family << "' is not installed; used '"
        << mask.FontFamily << "'\n";
  if (mask.MissingGlyphs)
    err << "dotweave-cli: warning: font '" << mask.FontFamily
        << "' has no glyphs for some characters of the text\n";
  // Quality 100 is passed; both formats MaskFormat allows are lossless either way.
  WritePicture(TextMaskPicture(mask), options.output, format, 100);
  return 0;
}

}  // namespace

int RunText(const TRenderOptions& options, std::ostream& err) {
  return RunGuarded(err, options, [&] { return MakeText(options, err); });
}
