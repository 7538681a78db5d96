/*
 * Checks the wizard's pure rules, which need no widgets: which buttons a step enables given the
 * texture choice and the files present, which page, picture and help topic belong to a step, and
 * which chosen file names WriteWizard stores.
 */
#include "dotweave/core/wizard_rules.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../support/temp_dir.h"

namespace {

// Back is off only on step 0, and Next is off on step 7. Without a mask, Next works only on step
// 0. With textures and no texture file, Next stops on step 4. Finish needs a mask, plus a texture
// file in texture mode, and a texture file alone enables nothing past page 0.
TEST(WizardRules, ButtonsFollowTheValidationRule) {
  struct Case {
    const char* what;
    int step;
    bool texture, mask, textureFile;
    TWizardButtons want;  // back, next, finish
  } cases[] = {
      {"no mask: next only on page 0", 0, false, false, false, {false, true, false}},
      {"no mask, page 1", 1, false, false, false, {true, false, false}},
      {"mask, random dots", 1, false, true, false, {true, true, true}},
      {"mask, random dots, last page", 7, false, true, false, {true, false, true}},
      {"texture without file: up to step 3", 3, true, true, false, {true, true, false}},
      {"texture without file: stops on the texture page",
       4,
       true,
       true,
       false,
       {true, false, false}},
      {"texture with file", 4, true, true, true, {true, true, true}},
      {"texture file alone is not enough", 2, true, false, true, {true, false, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WizardButtons(c.step, c.texture, c.mask, c.textureFile), c.want) << c.what;
}

// Step 4 maps to two pages depending on the texture choice. Pictures can repeat (wiz0 on steps 0
// and 7), and only the textured step 4 has its own help topic.
TEST(WizardRules, PagesPicturesAndHelp) {
  struct Case {
    int step;
    bool texture;
    const char* page;
    const char* picture;
    const char* help;
  } cases[] = {
      {0, true, "Page 0", "wiz0", "Stereogram_wizard.htm"},
      {2, true, "Page 2", "wiz6", "Stereogram_wizard.htm"},
      {3, false, "Page 3", "wiz2", "Stereogram_wizard.htm"},
      {4, true, "Page 4", "wiz3", "textures.htm"},
      {4, false, "Page 4.1", "wiz4", "Stereogram_wizard.htm"},
      {5, false, "Page 5", "wiz5", "Stereogram_wizard.htm"},
      {7, true, "Page 7", "wiz0", "Stereogram_wizard.htm"},
  };
  for (const Case& c : cases) {
    const int page = WizardPage(c.step, c.texture);
    EXPECT_STREQ(WizardPageName(page), c.page) << c.step;
    EXPECT_STREQ(WizardPicture(page), c.picture) << c.step;
    EXPECT_EQ(WizardHelpTopic(c.step, c.texture), c.help) << c.step;
  }
}

class WizardFinish : public testsupport::TTempDirTest {};

// A name is stored only when it names an existing file; otherwise the field becomes empty, even if
// it held a name before. A folder is refused the same way as a missing file.
TEST_F(WizardFinish, StoresOnlyFilesThatExist) {
  const std::string mask = Path("mask.bmp");
  std::ofstream(mask) << "x";
  TStereoParams p;
  p.FonFileName = "old texture";
  WriteWizard(TFormValues{}, mask, Path("gone.bmp"), p);
  EXPECT_EQ(p.MaskFileName, mask);
  EXPECT_EQ(p.FonFileName, "");
  WriteWizard(TFormValues{}, Path(""), mask, p);  // a folder is no file
  EXPECT_EQ(p.MaskFileName, "");
  EXPECT_EQ(p.FonFileName, mask);
}

}  // namespace
