#pragma once
// The creation wizard's steps without windows: which page a step shows, its picture and help
// topic, and which of "<< &Back", "&Next >>" and "&Finish" can be pressed.
#include <string>

#include "dotweave/core/stereo_form_rules.h"

inline constexpr int kLastWizardStep = 7;

// The nine pages: "Page 0" to "Page 7", and "Page 4.1" for random dots at step 4.
inline constexpr int kWizardPageCount = 9;
inline constexpr int kRandomDotsPage = 8;
const char* WizardPageName(int page);
const char* WizardPicture(int page);  // "wiz0".."wiz6"
int WizardPage(int step, bool texture);
std::string WizardHelpTopic(int step, bool texture);

struct TWizardButtons {
  bool Back = false;
  bool Next = false;
  bool Finish = false;
  bool operator==(const TWizardButtons&) const = default;
};
// The page rule's "Back" and the validation rule: past page 1 only with an existing mask, past
// the texture page only with an existing texture; "&Finish" from any page once these are given.
TWizardButtons WizardButtons(int step, bool texture, bool maskValid, bool textureValid);

// "&Finish": the values and the two files into the settings (a path that names no file is
// stored empty).
void WriteWizard(const TFormValues& v, const std::string& maskPath, const std::string& texturePath,
                 TStereoParams& p);
