#pragma once
// The dot-colour list as the random dot colours dialog edits it: never fewer than one colour,
// "&Insert" only below 50, and the moves of its buttons and of drag and drop. Each edit returns
// the index to select afterwards (-1: none).
#include <vector>

#include "engine/core/stereo_params.h"  // kMaxDotColors
#include "platform/color.h"

inline constexpr TColor kWhite = 16777215;

// What a dialog that edits the list starts from: the list, or white alone when it is empty.
std::vector<TColor> ColorsForDialog(const std::vector<TColor>& colors);

struct TColorButtons {
  bool Insert = false;
  bool Delete = false;
  bool Edit = false;
  bool Up = false;
  bool Down = false;
  bool operator==(const TColorButtons&) const = default;
};
TColorButtons ColorButtons(int count, int selected);

// After the selected colour, or at the top without a selection; nothing at 50 colours.
int InsertColor(std::vector<TColor>& list, int selected, TColor color);
// Removes the selected colour unless it is the last one left; selects the colour now at its place.
int DeleteColor(std::vector<TColor>& list, int selected);
// Exchanges the selected colour with its neighbour (-1 up, +1 down) when there is one.
int MoveColor(std::vector<TColor>& list, int selected, int step);
// Drag and drop inside the list: only onto another existing colour; the dragged colour lands at
// the target's place and the colours between move by one.
bool DropAccepted(int count, int selected, int target);
int DropColor(std::vector<TColor>& list, int selected, int target);
