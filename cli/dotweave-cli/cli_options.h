#pragma once
// The command line of dotweave-cli.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cli/common/exit_status.h"
#include "engine/masks/text_mask.h"

struct TRenderOptions {
  std::string mask;
  std::string output;
  std::string texture;
  std::string config;
  // (section, key, value) in the order given; a plain KEY belongs to section "Options".
  struct TSetting {
    std::string section, key, value;
  };
  std::vector<TSetting> settings;
  int quality = 0;  // render: JPEG quality, animate: codec quality, in percent; 0 keeps the setting
  int fps = 0;      // animate: 0 keeps "FrameRate"
  std::string codec;  // animate: four characters; empty keeps "fccHandler"
  bool blend = false;
  bool progress = false;
  // pair: the picture of the scene, the layout's name (empty: by the output's extension), the
  // depth strength in percent of the width (0: from the settings) and the views of a sweep.
  std::string image;
  std::string layout;
  double strength = 0;
  int views = 0;
  // text: the mask to make; a size of 0 x 0 takes the stereogram size of the settings.
  TTextMaskSpec text;
  bool textSizeGiven = false;
  bool textEdgeGiven = false;
};

enum class TCommand { Help, Render, Animate, Pair, Text };

// Throws TUsageError for a command line of the wrong shape, TBadValueError for a value out of
// range or of the wrong form.
TCommand ParseArguments(const std::vector<std::string>& args, TRenderOptions& options);

extern const char kUsage[];
extern const char kHelp[];
