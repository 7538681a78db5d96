/*
 * Parses the arguments and hands them to the runner of the chosen command, each of which reports
 * its own failures on standard error. A parse failure is reported the same way before any command
 * runs, and help prints the help and exit-status texts and returns 0.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli_options.h"
#include "platform/atomic_file.h"
#include "render_command.h"

int main(int argc, char** argv) {
  // Ctrl+C or a kill during a long video leaves no half-written temporary behind.
  RemoveTemporariesOnSignals();
  std::vector<std::string> args(argv + 1, argv + argc);
  TRenderOptions options;
  TCommand command = TCommand::Help;
  try {
    command = ParseArguments(args, options);
  } catch (...) {
    return ReportFailure(std::cerr, "dotweave-cli", kUsage, options.output);
  }
  switch (command) {
    case TCommand::Help:
      std::cout << kHelp << kExitStatusHelp;
      return 0;
    case TCommand::Text:
      return RunText(options, std::cerr);
    case TCommand::Animate:
      return RunAnimate(options, std::cerr);
    case TCommand::Pair:
      return RunPair(options, std::cerr);
    default:
      return RunRender(options, std::cerr);
  }
}
