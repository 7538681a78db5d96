/*
 * Maps the wizard's steps to its nine pages, their pictures and help topics, decides which buttons
 * work, and writes the finished wizard into the settings. Step 4 shows the random-dot page when
 * the pattern is not a texture; every other step is its own page. WriteWizard writes the values
 * the way the wizard's form does and keeps only file paths that exist.
 */
#include "dotweave/core/wizard_rules.h"

#include "platform/atomic_file.h"

namespace {

struct TPage {
  const char* name;
  const char* picture;
};
// Indexed by page number; pictures repeat, so two pages share "wiz6" and two "wiz0".
constexpr TPage kPages[kWizardPageCount] = {
    {"Page 0", "wiz0"}, {"Page 1", "wiz1"}, {"Page 2", "wiz6"},
    {"Page 3", "wiz2"}, {"Page 4", "wiz3"}, {"Page 5", "wiz5"},
    {"Page 6", "wiz6"}, {"Page 7", "wiz0"}, {"Page 4.1", "wiz4"},
};

constexpr int kTextureStep = 4;

bool ValidPage(int page) { return page >= 0 && page < kWizardPageCount; }

}  // namespace

const char* WizardPageName(int page) { return ValidPage(page) ? kPages[page].name : ""; }

const char* WizardPicture(int page) { return ValidPage(page) ? kPages[page].picture : ""; }

int WizardPage(int step, bool texture) {
  return step == kTextureStep && !texture ? kRandomDotsPage : step;
}

std::string WizardHelpTopic(int step, bool texture) {
  return step == kTextureStep && texture ? "textures.htm" : "Stereogram_wizard.htm";
}

TWizardButtons WizardButtons(int step, bool texture, bool maskValid, bool textureValid) {
  TWizardButtons b;
  b.Back = step > 0;
  b.Finish = maskValid;
  // Step 0 can always go on; later steps need a valid mask, and the last step has no "Next".
  b.Next = (b.Finish || step == 0) && step < kLastWizardStep;
  // With a texture, a valid texture also gates "Finish" and any move past the texture step: at
  // step 5 with a mask but no texture neither button works, at step 3 "Next" does.
  if (texture && b.Finish) {
    b.Finish = textureValid;
    b.Next = (b.Finish || step < kTextureStep) && step < kLastWizardStep;
  }
  return b;
}

void WriteWizard(const TFormValues& v, const std::string& maskPath, const std::string& texturePath,
                 TStereoParams& p) {
  WriteValues(v, TFormKind::Wizard, p);
  p.FonFileName = FileExists(texturePath) ? texturePath : std::string();
  p.MaskFileName = FileExists(maskPath) ? maskPath : std::string();
}
