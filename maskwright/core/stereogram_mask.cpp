#include "maskwright/core/stereogram_mask.h"

#include <filesystem>

#include "platform/png.h"
#include "platform/program_folders.h"

std::string WriteStereogramMask(const TDIB& mask, const std::string& folder,
                                const std::string& modelFile) {
  std::string stem = std::filesystem::path(modelFile).stem().string();
  if (stem.empty()) stem = "Mask";
  const std::string path = FreeFileName(folder, stem, ".png");
  WritePng(mask, path);
  return path;
}
