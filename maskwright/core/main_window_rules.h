#pragma once
// Rules of the depth-mask generator's main window that need no window: which commands the busy
// state leaves enabled, the file name the command line names, and the preview panel's width.
#include <string>
#include <vector>

// Enabling of the commands for the model-loaded and mask-ready flags and the busy state.
struct TMaskCommands {
  // Rendering needs a model, from the menu as from the tool bar; without one the mask would
  // only be black.
  bool RenderButton = false;
  bool RenderEntry = false;
  bool Open = false;      // entry and button
  bool Options = false;   // the tool button; the View menu entry is never disabled
  bool Controls = false;  // arrows and mask size
  bool Save = false;      // entry and button
  bool Export = false;    // entry and button
  friend bool operator==(const TMaskCommands&, const TMaskCommands&) = default;
};
TMaskCommands MaskCommandState(bool modelLoaded, bool maskReady, bool busy);

// The model named on the command line: the arguments after the program's own name joined with
// single blanks, so a path with blanks that the shell split apart is whole again. Each argument is
// taken as it stands: quotes that reached the program are part of the name. Empty without any.
std::string JoinArguments(const std::vector<std::string>& arguments);

// The message of a command that ran out of memory.
inline constexpr char kNoMemoryForMask[] = "Not enough memory for a mask of this size.";

// The 3D view keeps at least this many pixels when the window narrows.
inline constexpr int kMinViewWidth = 20;
// The preview panel's width in a window whose client area is `clientWidth` wide.
int PreviewPanelWidth(int clientWidth, int panelWidth);
