/*
 * Loads and saves the animation settings as keys of one INI section; one key table drives both, so
 * a key added there is read and written alike.
 */
#include "engine/animation/anim_settings.h"

namespace {

// FrameRate alone carries bounds, 1 and 100, the frame-rate control's range.
const TIniKey<TAnimSettings> kKeys[] = {
    {"FrameRate", &TAnimSettings::FrameRate, 1, 100},
    {"OpenDir", &TAnimSettings::OpenDir},
    {"SaveDir", &TAnimSettings::SaveDir},
    {"UseBlending", &TAnimSettings::UseBlending},
};

}  // namespace

std::span<const TIniKey<TAnimSettings>> AnimSettingsKeys() { return kKeys; }

TAnimSettings LoadAnimSettings(const TIniFile& ini) {
  const TAnimSettings defaults;
  TAnimSettings settings;
  for (const auto& key : kKeys) ReadIniKey(ini, kAnimSettingsSection, key, settings, defaults);
  return settings;
}

void SaveAnimSettings(TIniFile& ini, const TAnimSettings& settings) {
  // Every key is written while this batch object is alive.
  TIniFile::TBatch batch(ini);
  for (const auto& key : kKeys) WriteIniKey(ini, kAnimSettingsSection, key, settings);
}
