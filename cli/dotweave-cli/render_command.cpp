#include "render_command.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "cli_setup.h"
#include "engine/stereogram/blender.h"
#include "engine/core/engine.h"
#include "engine/pipeline/pipeline.h"
#include "engine/stereogram/random_dots.h"
#include "engine/stereogram/renderer.h"
#include "engine/core/stereo_settings.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/ini_file.h"
#include "platform/picture_file.h"
#include "platform/png.h"

namespace {

TPictureFormat OutputFormat(const std::string& path) {
  const TPictureFormat format = PictureFormatOfName(path);
  if (format == TPictureFormat::Gif || format == TPictureFormat::Unknown)
    throw TUsageError("the output must end in .bmp, .jpg or .png: " + path);
  return format;
}

int Render(const TRenderOptions& options, std::ostream& err) {
  const TPictureFormat format = OutputFormat(options.output);
  const TIniFile ini = LoadSettings(options);
  TEngine engine;
  SetUpEngine(options, ini, engine);
  const TStereoParams& params = engine.Params;
  TCliHost host(options.progress);
  engine.Host = &host;
  // A PNG is compressed a band at a time while later rows are still made; blending changes
  // every row after the render.
  std::optional<TPngStream> png;
  if (format == TPictureFormat::Png && !options.blend) {
    png.emplace(engine.OutputImage, options.output);
    engine.OnRowsFinal = [&png](int rows) { png->RowsFinal(rows); };
  }
  ReloadPix(engine, true);
  engine.OnRowsFinal = nullptr;
  host.Finish();
  if (engine.OutputImage.Empty()) {
    err << "dotweave-cli: nothing was rendered\n";
    return 1;
  }
  // Settings that make a picture hiding nothing are kept, but the user is told.
  const auto warn = [&err](const std::string& subject, const char* why) {
    err << "dotweave-cli: warning: " << subject << ": " << why << "; the stereogram hides nothing\n";
  };
  if (!MaskHasDepth(engine.MaskImage)) warn(options.mask, "the mask has no depth (all black)");
  if (DotsAreOneColour(params))
    warn("random dots", "one colour and no gradient make the picture one flat colour");
  // Only the stereogram is needed from here on; a 10000 x 10000 mask alone is 100 MB.
  engine.MaskImage.Clear();
  engine.PatternImage.Clear();
  if (options.blend) {
    // As the blending dialog's Apply does: in place over the whole stereogram.
    TBlender blender;
    LoadBlending(ini, blender);
    blender.Preview = false;
    blender.ProgressBar = &host;
    blender.Blend(engine.OutputImage, engine.OutputImage);
    host.Finish();
  }
  if (png) {
    png->Finish();
    return 0;
  }
  const int quality = options.quality > 0 ? options.quality : params.JpegQual;
  WritePicture(engine.OutputImage, options.output, format, quality);
  return 0;
}

}  // namespace

int RunRender(const TRenderOptions& options, std::ostream& err) {
  return RunGuarded(err, options, [&] { return Render(options, err); });
}
