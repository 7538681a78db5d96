#include "render_command.h"

#include <algorithm>
#include <cstdio>

#include "engine/blender.h"
#include "engine/engine.h"
#include "engine/pipeline.h"
#include "engine/renderer.h"
#include "engine/stereo_settings.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/ini_file.h"
#include "platform/picture_file.h"

namespace {

TPictureFormat OutputFormat(const std::string& path) {
  const TPictureFormat format = PictureFormatOfName(path);
  if (format == TPictureFormat::Gif || format == TPictureFormat::Unknown)
    throw TUsageError("the output must end in .bmp, .jpg or .png: " + path);
  return format;
}

// Progress on standard error when asked for; otherwise silent.
class TCliHost : public TQuietHost {
 public:
  explicit TCliHost(bool progress) : progress_(progress) {}
  ~TCliHost() override { Finish(); }
  void SetProgress(int position) override {
    if (!progress_ || position <= last_) return;
    last_ = position;
    Draw(position);
  }
  void Finish() {
    if (progress_ && last_ >= 0) {
      Draw(100);
      std::fputc('\n', stderr);
      last_ = -1;
    }
  }

 private:
  static void Draw(int position) {
    const int filled = position * 40 / 100;
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
                 40 - filled, "", position);
    std::fflush(stderr);
  }
  bool progress_;
  int last_ = -1;
};

TIniFile LoadSettings(const TRenderOptions& options) {
  TIniFile ini =
      TIniFile::FromText(options.config.empty() ? std::string() : ReadWholeFile(options.config));
  for (const auto& s : options.settings) ini.WriteString(s.section, s.key, s.value);
  return ini;
}

void RequireFile(const std::string& path) {
  if (!FileExists(path)) throw TFileError(path, "file not found");
}

int Render(const TRenderOptions& options, std::ostream& err) {
  const TPictureFormat format = OutputFormat(options.output);
  const TIniFile ini = LoadSettings(options);
  TEngine engine;
  TStereoParams& params = engine.Params;
  LoadStereoParams(ini, params);
  params.MaskFileName = options.mask;
  if (!options.texture.empty()) params.FonFileName = options.texture;
  RequireFile(params.MaskFileName);
  if (!params.Randm) {
    if (params.FonFileName.empty())
      throw TUsageError("no texture: give --texture FILE, or --set Randm=1 for random dots");
    RequireFile(params.FonFileName);
  }
  if (const std::string why = CheckRenderable(params); !why.empty()) {
    err << "dotweave-cli: invalid settings: " << why << "\n";
    return 1;
  }
  TCliHost host(options.progress);
  engine.Host = &host;
  ReloadPix(engine, true);
  host.Finish();
  if (engine.OutputImage.Empty()) {
    err << "dotweave-cli: nothing was rendered\n";
    return 1;
  }
  if (!MaskHasDepth(engine.MaskImage))
    err << "dotweave-cli: warning: " << options.mask
        << ": the mask has no depth (all black); the stereogram hides nothing\n";
  if (options.blend) {
    // As the blending dialog's Apply does: in place over the whole stereogram.
    TBlender blender;
    LoadBlending(ini, blender);
    blender.Preview = false;
    blender.ProgressBar = &host;
    blender.Blend(engine.OutputImage, engine.OutputImage);
    host.Finish();
  }
  const int quality = options.quality > 0 ? std::max(5, options.quality) : params.JpegQual;
  WritePicture(engine.OutputImage, options.output, format, quality);
  return 0;
}

}  // namespace

int RunRender(const TRenderOptions& options, std::ostream& err) {
  try {
    return Render(options, err);
  } catch (const TUsageError& e) {
    err << "dotweave-cli: " << e.what() << "\n" << kUsage << "\n";
    return 2;
  } catch (const TFileError& e) {
    err << "dotweave-cli: " << e.what() << "\n";
    return 1;
  } catch (const std::bad_alloc&) {
    err << "dotweave-cli: not enough memory for this picture\n";
    return 1;
  } catch (const std::exception& e) {
    err << "dotweave-cli: " << e.what() << "\n";
    return 1;
  }
}
