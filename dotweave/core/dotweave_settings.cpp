/*
 * Reads the main window's keys of section Options and writes the full save at a normal close.
 * Window keys are a table of names and member pointers, read against defaults whose mask and
 * texture folders lie in the data folder. The save writes Options in the fixed kSaveOrder, taking
 * each name from the stereogram keys first and then the window keys. It then writes both recent
 * lists and the colour section, all inside one TIniFile::TBatch.
 */
#include "dotweave/core/dotweave_settings.h"

#include <filesystem>

#include "engine/core/stereo_settings.h"
#include "platform/atomic_file.h"
#include "platform/ini_keys.h"

namespace fs = std::filesystem;

namespace {

// Loading reads every entry of this table; saving writes only the entries kSaveOrder names.
constexpr TIniKey<TWindowOptions> kWindowKeys[] = {
    {"ToolBar", &TWindowOptions::ToolBar},
    {"StatusBar", &TWindowOptions::StatusBar},
    {"MaskDir", &TWindowOptions::MaskDir},
    {"FonDir", &TWindowOptions::FonDir},
    {"SaveDir", &TWindowOptions::SaveDir},
    {"UseDirectXmode", &TWindowOptions::UseDirectXmode},
    {"ShowWizard", &TWindowOptions::ShowWizard},
    {"Showhints", &TWindowOptions::Showhints},
    {"language", &TWindowOptions::language},
};

// Section "Options" of a save, in this order; each name is a key of StereoKeys() or kWindowKeys.
constexpr const char* kSaveOrder[] = {
    "PerSent",      "Resolution",     "PWidth",       "PHeight",  "StretchMode",     "CustomRez",
    "JpegQual",     "BitRate",        "DDepth",       "Blur",     "Randm",           "AutoBase",
    "Base",         "ToolBar",        "StatusBar",    "MaskDir",  "FonDir",          "SaveDir",
    "Algorithm",    "UseDirectXmode", "Oversampling", "DotNum",   "RenderDirection", "ShowWizard",
    "MaskFileName", "FonFileName",    "Showhints",    "language", "UseGradient",     "GuideDots",
    "OutputKind",   "PairLayout",     "PairStrength",
};

void WriteOptions(TIniFile& ini, const TStereoParams& params, const TWindowOptions& window) {
  // A name found in neither table is skipped, and a key that kSaveOrder does not list is never
  // written.
  for (const char* name : kSaveOrder) {
    if (const auto* key = FindIniKey(StereoKeys(), name))
      WriteIniKey(ini, kOptionsSection, *key, params);
    else if (const auto* windowKey = FindIniKey<TWindowOptions>(kWindowKeys, name))
      WriteIniKey(ini, kOptionsSection, *windowKey, window);
  }
}

// Key and value are both the colour in decimal; a repeated colour overwrites its own key.
void WriteColors(TIniFile& ini, const std::vector<TColor>& colors) {
  // Erasing first drops colours removed from the list since the last save.
  ini.EraseSection(kColorsSection);
  for (TColor color : colors)
    ini.WriteString(kColorsSection, std::to_string(color), std::to_string(color));
}

}  // namespace

TWindowOptions LoadWindowOptions(const TIniFile& ini, const std::string& programDir) {
  TWindowOptions defaults;
  const fs::path data = DataFolder(programDir, kDotweaveFolder);
  defaults.MaskDir = (data / "Masks").string();
  defaults.FonDir = (data / "Textures").string();
  // The read target starts from the same defaults, including the data-folder paths, that are
  // passed as fallback.
  TWindowOptions options = defaults;
  for (const TIniKey<TWindowOptions>& key : kWindowKeys)
    ReadIniKey(ini, kOptionsSection, key, options, defaults);
  return options;
}

void ClearMissingFiles(TStereoParams& params) {
  if (!FileExists(params.MaskFileName)) params.MaskFileName.clear();
  if (!FileExists(params.FonFileName)) params.FonFileName.clear();
}

bool SaveSettings(TIniFile& ini, const TStereoParams& params, const TWindowOptions& window,
                  const TRecentFiles& masks, const TRecentFiles& textures) {
  {
    // The batch ends at the closing brace, so the file write has happened before LastError is
    // read.
    TIniFile::TBatch batch(ini);
    WriteOptions(ini, params, window);
    masks.Save(ini, kRecentMasksSection);
    textures.Save(ini, kRecentTexturesSection);
    WriteColors(ini, params.Colors);
  }
  return ini.LastError().empty();
}
