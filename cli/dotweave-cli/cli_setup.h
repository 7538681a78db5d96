#pragma once
// What the commands of dotweave-cli share: the settings from --config and --set, the engine set
// up from them, the progress bar on standard error, and the one way errors become exit statuses.
#include <functional>
#include <ostream>

#include "cli_options.h"
#include "engine/core/engine.h"
#include "platform/ini_file.h"

// Progress on standard error when asked for; otherwise silent.
class TCliHost : public TQuietHost {
 public:
  explicit TCliHost(bool progress) : progress_(progress) {}
  ~TCliHost() override { Finish(); }
  void SetProgress(int position) override;
  void Finish();

 private:
  bool progress_;
  int last_ = -1;
};

// Defaults, then --config, then each --set in order.
TIniFile LoadSettings(const TRenderOptions& options);

// The stereogram settings with the mask (or animation input) and texture of the command line.
// Throws TFileError for a missing input or texture, TUsageError for texture mode without a
// texture, TBadValueError for settings the renderer cannot use.
void SetUpEngine(const TRenderOptions& options, const TIniFile& ini, TEngine& engine);

// Runs a command; what it throws is reported on `err` and becomes the exit status
// (cli/common/exit_status.h).
int RunGuarded(std::ostream& err, const TRenderOptions& options,
               const std::function<int()>& command);
