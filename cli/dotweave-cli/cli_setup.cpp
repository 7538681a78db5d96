#include "cli_setup.h"

#include <cstdio>
#include <new>

#include "engine/core/stereo_settings.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"

namespace {

void Draw(int position) {
  const int filled = position * 40 / 100;
  std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
               40 - filled, "", position);
  std::fflush(stderr);
}

void RequireFile(const std::string& path) {
  if (!FileExists(path)) throw TFileError(path, "file not found");
}

}  // namespace

void TCliHost::SetProgress(int position) {
  if (!progress_ || position <= last_) return;
  last_ = position;
  Draw(position);
}

void TCliHost::Finish() {
  if (progress_ && last_ >= 0) {
    Draw(100);
    std::fputc('\n', stderr);
    last_ = -1;
  }
}

TIniFile LoadSettings(const TRenderOptions& options) {
  TIniFile ini =
      TIniFile::FromText(options.config.empty() ? std::string() : ReadWholeFile(options.config));
  for (const auto& s : options.settings) ini.WriteString(s.section, s.key, s.value);
  return ini;
}

void SetUpEngine(const TRenderOptions& options, const TIniFile& ini, TEngine& engine) {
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
  if (const std::string why = CheckRenderable(params); !why.empty())
    throw std::runtime_error("invalid settings: " + why);
}

int RunGuarded(std::ostream& err, const std::function<int()>& command) {
  try {
    return command();
  } catch (const TUsageError& e) {
    err << "dotweave-cli: " << e.what() << "\n" << kUsage << "\n";
    return 2;
  } catch (const std::bad_alloc&) {
    err << "dotweave-cli: not enough memory for this picture\n";
    return 1;
  } catch (const std::exception& e) {
    err << "dotweave-cli: " << e.what() << "\n";
    return 1;
  }
}
