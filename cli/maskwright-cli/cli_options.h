#pragma once
// Command line of maskwright-cli, parsed without Qt.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/common/exit_status.h"

struct TCliStep {
  enum TKind { kRotate, kMove } kind;
  float x, y, z;
};

struct TCliOptions {
  enum TCommand { kHelp, kRender, kExport, kView } command = kHelp;
  std::string model;
  std::string output;
  int width = 640, height = 480;
  std::vector<TCliStep> steps;  // render, view: --rotate and --move in the order given
  int frames = 60;
  int turns[3] = {0, 1, 0};
  bool byX = true, byY = false, byZ = true;
  int fps = 25;       // export to .avi
  std::string codec;  // export to .avi: four-character code, empty for uncompressed
  int quality = 0;    // export to .avi: percent for lossy codecs, 0 for the good default
  bool progress = false;
};

// Throws TUsageError, or TBadValueError for a value out of range or of the wrong form.
TCliOptions ParseCommandLine(const std::vector<std::string>& args);
extern const char* const kUsage;
extern const char* const kHelpText;
