/*
 * Window-free rules of the main window: command enabling, the model name from the command line,
 * and the preview panel's width.
 */
#include "maskwright/core/main_window_rules.h"

#include <algorithm>

TMaskCommands MaskCommandState(bool modelLoaded, bool maskReady, bool busy) {
  TMaskCommands c;
  c.RenderButton = modelLoaded && !busy;
  c.RenderEntry = modelLoaded && !busy;
  c.Open = !busy;
  c.Options = !busy;
  c.Controls = !busy;
  c.Save = maskReady && !busy;
  c.Export = modelLoaded && !busy;
  return c;
}

std::string JoinArguments(const std::vector<std::string>& arguments) {
  std::string joined;
  for (const std::string& argument : arguments) {
    if (!joined.empty()) joined += ' ';
    joined += argument;
  }
  return joined;
}

int PreviewPanelWidth(int clientWidth, int panelWidth) {
  // The view keeps 20 pixels: a client of 300 with a panel of 290 gives 280, and a client of 10
  // gives 0.
  if (clientWidth - kMinViewWidth < panelWidth) panelWidth = clientWidth - kMinViewWidth;
  return std::max(panelWidth, 0);
}
