// Settings files are edited by hand; no file may crash the reader or the loading rules, or take
// more than time linear in its length.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/stereo_settings.h"
#include "fuzz_file.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // As a settings file is opened (binary content, for one, is refused and never written over).
  const TFuzzFile file(data, size);
  const TIniFile stored(file.Path());
  TStereoParams params;
  LoadStereoParams(stored, params);
  (void)CheckRenderable(params);

  TIniFile ini = TIniFile::FromText(std::string(reinterpret_cast<const char*>(data), size));
  bool cut = false;
  LoadStereoParams(ini, params);
  (void)ReadColorList(ini, &cut);
  for (const std::string& section : ini.ReadSections())
    for (const std::string& key : ini.ReadSection(section)) {
      (void)ini.ReadInteger(section, key, 0);
      ini.WriteString(section, key, ini.ReadString(section, key, ""));
    }
  ini.EraseSection("Colors");
  if (!ini.ReadSections().empty()) ini.DeleteKey(ini.ReadSections().front(), "PWidth");
  return 0;
}
