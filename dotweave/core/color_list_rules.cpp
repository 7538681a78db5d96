/*
 * List edits for the dot-colour list. Each checks its indices first and, when it cannot act,
 * returns the selection unchanged, so callers can pass their current selection as it is.
 */
#include "dotweave/core/color_list_rules.h"

#include <algorithm>
#include <utility>

namespace {

// True only when the index names an element; -1 and past-the-end both mean no selection.
bool Selected(const std::vector<TColor>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size());
}

}  // namespace

std::vector<TColor> ColorsForDialog(const std::vector<TColor>& colors) {
  return colors.empty() ? std::vector<TColor>{kWhite} : colors;
}

// Insert depends only on the count. The others need a valid selection, and Delete also needs a
// second colour so the list never empties.
TColorButtons ColorButtons(int count, int selected) {
  const bool any = selected >= 0 && selected < count;
  TColorButtons b;
  b.Insert = count < kMaxDotColors;
  b.Delete = any && count >= 2;
  b.Edit = any;
  b.Up = any && selected > 0;
  b.Down = any && selected < count - 1;
  return b;
}

int InsertColor(std::vector<TColor>& list, int selected, TColor color) {
  if (static_cast<int>(list.size()) >= kMaxDotColors) return selected;
  // For example, selection 2 in a list of four inserts at 3 and selects it; with no selection the
  // colour goes in at 0.
  const int at = Selected(list, selected) ? selected + 1 : 0;
  list.insert(list.begin() + at, color);
  return at;
}

int DeleteColor(std::vector<TColor>& list, int selected) {
  if (list.size() < 2 || !Selected(list, selected)) return selected;
  list.erase(list.begin() + selected);
  // Deleting the last entry selects the new last one: three colours with selection 2 leave two,
  // with selection 1.
  return std::min(selected, static_cast<int>(list.size()) - 1);
}

int MoveColor(std::vector<TColor>& list, int selected, int step) {
  const int other = selected + step;
  if (!Selected(list, selected) || !Selected(list, other)) return selected;
  std::swap(list[selected], list[other]);
  return other;
}

bool DropAccepted(int count, int selected, int target) {
  return target >= 0 && target < count && selected >= 0 && selected < count && target != selected;
}

int DropColor(std::vector<TColor>& list, int selected, int target) {
  if (!DropAccepted(static_cast<int>(list.size()), selected, target)) return selected;
  const TColor moved = list[selected];
  list.erase(list.begin() + selected);
  // Erase comes before insert: dragging 0 onto 2 in [A,B,C] gives [B,C,A].
  list.insert(list.begin() + target, moved);
  return target;
}
