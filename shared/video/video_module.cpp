#include "shared/video/video_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/errors.h"

// Set by the build: bin/ to the module's folder of the install layout, and where it was built.
#ifndef DW_VIDEO_FROM_BIN
#define DW_VIDEO_FROM_BIN "../lib/dotweave"
#endif

namespace fs = std::filesystem;

namespace {

struct TLoaded {
  TVideoModule* module = nullptr;
  std::string error;
};

std::vector<fs::path> Candidates() {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec).parent_path();
  std::vector<fs::path> paths;
  if (!ec) {
    paths.push_back((program / DW_VIDEO_FROM_BIN / kVideoModuleFile).lexically_normal());
    paths.push_back(program / kVideoModuleFile);
  }
#ifdef DW_VIDEO_BUILT
  paths.push_back(DW_VIDEO_BUILT);
#endif
  return paths;
}

TLoaded Load() {
  TLoaded loaded{nullptr, "not found beside the program or in its library folder"};
  for (const fs::path& path : Candidates()) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) continue;
    // Local: the module's own copies of our code must not meet the program's.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      loaded.error = dlerror();
      continue;
    }
    using TEntry = TVideoModule* (*)();
    auto entry = reinterpret_cast<TEntry>(dlsym(handle, kVideoModuleEntry));
    if (!entry) {
      loaded.error = path.string() + ": no entry " + kVideoModuleEntry;
      continue;
    }
    loaded.module = entry();
    return loaded;  // never unloaded: its objects live as long as the program
  }
  return loaded;
}

}  // namespace

TVideoModule& VideoModule() {
  static const TLoaded loaded = Load();
  if (!loaded.module) throw TFileError(kVideoModuleFile, loaded.error);
  return *loaded.module;
}

bool EncoderExists(const char* encoderName) {
  try {
    return VideoModule().EncoderExists(encoderName);
  } catch (const TFileError&) {
    return false;
  }
}
