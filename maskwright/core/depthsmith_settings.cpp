/*
 * Reads and saves the main window's properties in section Props through tables of key descriptors,
 * each tying a key name to a field of TDepthsmithProps. Loading reads the state, placement and
 * other keys over the defaults, then holds sizes and colours to their ranges. Saving writes the
 * same tables in one batch.
 */
#include "maskwright/core/depthsmith_settings.h"

#include <algorithm>

#include "platform/ini_keys.h"

namespace {

using TKey = TIniKey<TDepthsmithProps>;

// In the order of a save; the four placement keys follow "WindowState".
constexpr TKey kStateKey{"WindowState", &TDepthsmithProps::WindowState};
constexpr TKey kPlacementKeys[] = {
    {"left", &TDepthsmithProps::left},
    {"width", &TDepthsmithProps::width},
    {"top", &TDepthsmithProps::top},
    {"height", &TDepthsmithProps::height},
};
constexpr TKey kOtherKeys[] = {
    {"PicWidth", &TDepthsmithProps::PicWidth},
    {"PicHeight", &TDepthsmithProps::PicHeight},
    {"Splitter", &TDepthsmithProps::Splitter},
    {"OpenDir", &TDepthsmithProps::OpenDir},
    {"SaveDir", &TDepthsmithProps::SaveDir},
    {"Hints", &TDepthsmithProps::Hints},
    {"ToolBar", &TDepthsmithProps::ToolBar},
    {"SingleInstance", &TDepthsmithProps::SingleInstance},
    {"ObjColor", &TDepthsmithProps::ObjColor},
    {"LightColor", &TDepthsmithProps::LightColor},
    {"language", &TDepthsmithProps::language},
};

// Keeps a value that fits in 24 bits; -1 or 0x1000000 gives the fallback instead.
int Colour(int value, int fallback) { return value >= 0 && value <= 0xFFFFFF ? value : fallback; }

}  // namespace

TDepthsmithProps LoadProps(const TIniFile& ini) {
  const TDepthsmithProps defaults;
  TDepthsmithProps props;
  ReadIniKey(ini, kPropsSection, kStateKey, props, defaults);
  for (const TKey& key : kPlacementKeys) ReadIniKey(ini, kPropsSection, key, props, defaults);
  for (const TKey& key : kOtherKeys) ReadIniKey(ini, kPropsSection, key, props, defaults);
  // A width of 50 becomes 100, and one of 20000 becomes 10000.
  props.PicWidth = std::clamp(props.PicWidth, kMinPicSize, kMaxPicSize);
  props.PicHeight = std::clamp(props.PicHeight, kMinPicSize, kMaxPicSize);
  props.ObjColor = Colour(props.ObjColor, defaults.ObjColor);
  props.LightColor = Colour(props.LightColor, defaults.LightColor);
  return props;
}

bool SaveProps(TIniFile& ini, const TDepthsmithProps& props) {
  {
    // The batch lives in this inner block, so it has ended by the time LastError is read.
    TIniFile::TBatch batch(ini);
    WriteIniKey(ini, kPropsSection, kStateKey, props);
    // A maximised window leaves the stored placement keys as they were.
    if (props.WindowState != kStateMaximized)
      for (const TKey& key : kPlacementKeys) WriteIniKey(ini, kPropsSection, key, props);
    for (const TKey& key : kOtherKeys) WriteIniKey(ini, kPropsSection, key, props);
  }
  return ini.LastError().empty();
}
