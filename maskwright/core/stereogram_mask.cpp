/*
 * Takes the model file's name without folder or extension as the stem; WriteFreeFile chooses an
 * unused file name and WritePng writes it.
 */
#include "maskwright/core/stereogram_mask.h"

#include <filesystem>

#include "platform/free_name.h"
#include "platform/png.h"

std::string WriteStereogramMask(const TDIB& mask, const std::string& folder,
                                const std::string& modelFile) {
  std::string stem = std::filesystem::path(modelFile).stem().string();
  // An empty model file name gives "Mask".
  if (stem.empty()) stem = "Mask";
  return WriteFreeFile(folder, stem, ".png", [&](const std::string& path) { WritePng(mask, path); });
}
