#include "engine/core/stereo_settings.h"

#include <string>

#include "engine/core/render_limits.h"
#include "platform/dib.h"

namespace {

// In the order of a save; the defaults are the fields' initial values. Ranges are the dialogs'
// where a value beyond them means nothing; the size, period, depth, oversampling, colour depth and
// direction keep what the file says, so that CheckRenderable can name what is wrong, and the
// renderer holds them for the window.
constexpr TIniKey<TStereoParams> kStereoKeys[] = {
    {"PerSent", &TStereoParams::PerSent, 10, 100},
    {"Resolution", &TStereoParams::Resolution},
    {"PWidth", &TStereoParams::PWidth},
    {"PHeight", &TStereoParams::PHeight},
    {"StretchMode", &TStereoParams::StretchMode},
    {"CustomRez", &TStereoParams::CustomRez},
    {"JpegQual", &TStereoParams::JpegQual, 5, 100},
    {"BitRate", &TStereoParams::BitRate},
    {"DDepth", &TStereoParams::DDepth},
    {"Blur", &TStereoParams::Blur, 0, 200},
    {"Randm", &TStereoParams::Randm},
    {"AutoBase", &TStereoParams::AutoBase},
    {"Base", &TStereoParams::Base},
    {"Algorithm", &TStereoParams::Algorithm, 0, 2},
    {"Oversampling", &TStereoParams::Oversampling},
    {"DotNum", &TStereoParams::DotNum, 50, 2000},
    {"RenderDirection", &TStereoParams::RenderDirection},
    {"MaskFileName", &TStereoParams::MaskFileName},
    {"FonFileName", &TStereoParams::FonFileName},
    {"UseGradient", &TStereoParams::UseGradient},
    {"GuideDots", &TStereoParams::GuideDots, 0, 2},
    {"OutputKind", &TStereoParams::OutputKind, 0, 1},
    {"PairLayout", &TStereoParams::PairLayout},
    {"PairStrength", &TStereoParams::PairStrength, 0, 100},
};

// The preset sizes of "Resolution"; any other value is 640 x 480.
void ApplyPresetSize(TStereoParams& params) {
  switch (params.Resolution) {
    case 1:
      params.PWidth = 800;
      params.PHeight = 600;
      break;
    case 2:
      params.PWidth = 1024;
      params.PHeight = 768;
      break;
    default:
      params.PWidth = 640;
      params.PHeight = 480;
      break;
  }
}

}  // namespace

std::span<const TIniKey<TStereoParams>> StereoKeys() { return kStereoKeys; }

std::vector<TColor> ReadColorList(const TIniFile& ini, bool* cut) {
  std::vector<TColor> colors;
  if (cut) *cut = false;
  for (const std::string& key : ini.ReadSection(kColorsSection)) {
    int value = 0;
    if (!TIniFile::ParseInteger(key, value)) continue;
    if (colors.size() == static_cast<std::size_t>(kMaxDotColors)) {
      if (cut) *cut = true;
      break;
    }
    colors.push_back(static_cast<TColor>(value) & 0xFFFFFF);
  }
  if (colors.empty()) colors.push_back(16777215);
  return colors;
}

void LoadStereoParams(const TIniFile& ini, TStereoParams& params) {
  const TStereoParams defaults;
  params.Colors = ReadColorList(ini);
  // Reading has no side effects, so the loading order of the file does not matter here.
  for (const TIniKey<TStereoParams>& key : kStereoKeys)
    ReadIniKey(ini, kOptionsSection, key, params, defaults);
  params.Base = EvenBase(params.Base);
  if (!params.CustomRez) ApplyPresetSize(params);
}

std::string CheckRenderable(const TStereoParams& p) {
  if (p.PWidth < 1 || p.PHeight < 1 || p.PWidth > kMaxPictureSide || p.PHeight > kMaxPictureSide)
    return "the picture size " + std::to_string(p.PWidth) + "x" + std::to_string(p.PHeight) +
           " is outside 1 to " + std::to_string(kMaxPictureSide);
  if (p.BitRate != 8 && p.BitRate != 24) return "BitRate must be 8 or 24";
  if (p.Oversampling < 1 || static_cast<long long>(p.PWidth) * p.Oversampling > kMaxRowPositions)
    return "Oversampling must be at least 1 and PWidth x Oversampling below " +
           std::to_string(kMaxRowPositions + 1);
  if (p.Base < 2 || p.Base > p.PWidth) return "Base must lie between 2 and the picture width";
  // Beyond this the nearest depth would shift a pixel by a whole period or more.
  if (p.DDepth > -5 && p.DDepth < 5) return "DDepth must be at least 5 (the dialogs use 11 to 110)";
  if (p.RenderDirection != 1 && p.RenderDirection != -1) return "RenderDirection must be 1 or -1";
  return {};
}
