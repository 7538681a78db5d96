#pragma once
// The animation import's own keys of section "Video" of "Dotweave.cfg" (the compression keys of
// the same section belong to the AVI writer's options). Shared by the dialog and dotweave-cli.
#include <span>
#include <string>

#include "platform/ini_file.h"
#include "platform/ini_keys.h"

inline constexpr char kAnimSettingsSection[] = "Video";

struct TAnimSettings {
  int FrameRate = 25;   // 1..100, the frame-rate control's range
  std::string OpenDir;  // folder of the last input, with its trailing separator
  std::string SaveDir;  // folder of the last output, with its trailing separator
  bool UseBlending = false;
  friend bool operator==(const TAnimSettings&, const TAnimSettings&) = default;
};

std::span<const TIniKey<TAnimSettings>> AnimSettingsKeys();
TAnimSettings LoadAnimSettings(const TIniFile& ini);
void SaveAnimSettings(TIniFile& ini, const TAnimSettings& settings);
