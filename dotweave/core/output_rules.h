#pragma once
// The output choices of the main window's "&Output" menu and the options dialog: the stereogram,
// then the still layouts of a stereo pair. Wiggle and sweep are motion and have no place in a
// still window; a settings file that names one renders the cross-eyed pair (StillPairLayout).
#include <span>

#include "engine/pairs/pair_output.h"

struct TOutputChoice {
  const char* caption;  // the menu's English text; the options list shows it without '&'
  const char* name;     // objectName of the menu command
  int kind;             // "OutputKind"
  TPairLayout layout;   // "PairLayout" of a pair
};
std::span<const TOutputChoice> OutputChoices();

// The choice the settings show.
int OutputItem(const TStereoParams& params);
// Writes choice `item` into the settings; the stereogram keeps the last pair layout.
void SetOutputItem(TStereoParams& params, int item);
