/*
 * Loads and saves the export dialog's keys of section Video from a table tying key names to
 * fields, and builds the label that shows the animation's length.
 */
#include "maskwright/core/export_settings.h"

#include <algorithm>
#include <cstdio>

#include "maskwright/core/texts.h"
#include "platform/ini_keys.h"

namespace {

using TKey = TIniKey<TExportSettings>;

constexpr TKey kKeys[] = {
    {"ExportMode", &TExportSettings::ExportMode}, {"FrameRate", &TExportSettings::FrameRate},
    {"NumFrames", &TExportSettings::NumFrames},   {"XCyrcle", &TExportSettings::XCyrcle},
    {"YCyrcle", &TExportSettings::YCyrcle},       {"ZCyrcle", &TExportSettings::ZCyrcle},
    {"XScale", &TExportSettings::XScale},         {"YScale", &TExportSettings::YScale},
    {"ZScale", &TExportSettings::ZScale},
};
constexpr TKey kSaveDirKey{"SaveAVIDir", &TExportSettings::SaveAVIDir};

}  // namespace

TExportSettings LoadExportSettings(const TIniFile& ini) {
  const TExportSettings defaults;
  TExportSettings s;
  for (const TKey& key : kKeys) ReadIniKey(ini, kVideoSection, key, s, defaults);
  ReadIniKey(ini, kVideoSection, kSaveDirKey, s, defaults);
  // Any mode other than the BMP sequence, an unknown number included, becomes AVI.
  if (s.ExportMode != kExportBmpSequence) s.ExportMode = kExportAvi;
  s.FrameRate = std::clamp(s.FrameRate, kMinFrameRate, kMaxFrameRate);
  s.NumFrames = std::clamp(s.NumFrames, kMinFrames, kMaxFrames);
  // Turn counts outside -100..100 are cut back: 250 becomes 100 and -300 becomes -100.
  for (int* turns : {&s.XCyrcle, &s.YCyrcle, &s.ZCyrcle})
    *turns = std::clamp(*turns, -kMaxTurns, kMaxTurns);
  return s;
}

void SaveExportSettings(TIniFile& ini, const TExportSettings& settings, bool writeSaveDir) {
  // One batch covers every key written below and ends when the function returns.
  TIniFile::TBatch batch(ini);
  for (const TKey& key : kKeys) WriteIniKey(ini, kVideoSection, key, settings);
  if (writeSaveDir) WriteIniKey(ini, kVideoSection, kSaveDirKey, settings);
}

std::string LengthLabelText(const std::string& format, int frames, int frameRate) {
  char length[64];
  // 60 frames at 25 per second give "    2.40", eight characters wide; a rate of 0 gives 0.00
  // rather than a division by zero.
  std::snprintf(length, sizeof length, "%8.2f",
                frameRate > 0 ? static_cast<double>(frames) / frameRate : 0.0);
  return ReplaceFirst(format, "%8.2f", length);
}
