// The main window's commands that open the dialogs, and what reaches the render and the settings.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <filesystem>

#include "../support/temp_dir.h"
#include "dialog_test_support.h"
#include "dotweave/dialog_parts.h"
#include "dotweave/main_form.h"
#include "shared/ui/preview_box.h"
#include "platform/ini_file.h"

namespace {

namespace fs = std::filesystem;
using dialogtest::Child;

// Fixture for the dialog tests. Each test works in a fresh temporary folder that holds copies of
// the sample mask and texture. The window is built on that folder, so the settings file it writes,
// Dotweave.cfg, is read back from there.
class MainFormDialogsTest : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    TestApp();
    // The copies sit inside the temporary folder, so every path the window stores in its settings
    // or recent lists points there.
    mask_ = Path("sphere_ring.bmp");
    texture_ = Path("waves_texture.bmp");
    fs::copy_file(std::string(DW_SOURCE_DIR) + "/assets/samples/sphere_ring.bmp", mask_);
    fs::copy_file(std::string(DW_SOURCE_DIR) + "/assets/samples/waves_texture.bmp", texture_);
  }
  void TearDown() override {
    // The window is destroyed first, while the folder it was built on still exists.
    form_.reset();
    TTempDirTest::TearDown();
  }
  // A shown window; `wizard` lets the creation wizard open at the first activation.
  TMainForm& OpenShown(bool wizard = false) {
    // The window takes the temporary folder as its program folder and looks for its settings
    // there.
    form_ = std::make_unique<TMainForm>(QString::fromStdString(dir_.string()));
    // This has to be set before show(), because the wizard is tied to the first activation that
    // show and activateWindow bring about.
    form_->WizardOnFirstActivation = wizard;
    form_->setGeometry(60, 50, 700, 560);
    form_->show();
    form_->activateWindow();
    // EXPECT rather than ASSERT is needed because gtest's ASSERT cannot be used in a function that
    // returns a reference. A window that never becomes active is reported, and the test goes on.
    EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    return *form_;
  }
  // The window with both sample files, rendered once in texture mode.
  TMainForm& OpenRendered() {
    TMainForm& form = OpenShown();
    // Setting the file names directly on the engine's parameters skips the open dialogs, and
    // SpRunClick then renders from them.
    TStereoParams& p = form.Engine().Params;
    p.MaskFileName = mask_;
    p.FonFileName = texture_;
    form.SpRunClick();
    // The default 640 width is checked here, so a render that failed is reported at once rather
    // than in the later checks.
    EXPECT_EQ(form.Engine().OutputImage.Width(), 640);
    return form;
  }
  // The action is looked up by its object name and triggered as the menu would trigger it. A modal
  // dialog it opens blocks inside this call until that dialog closes.
  void Trigger(const char* action) { Child<QAction>(form_.get(), action)->trigger(); }
  void Close() {
    // An ASSERT in a void helper leaves only this helper. If close() refuses, form_ is not reset,
    // and TearDown destroys the window later.
    ASSERT_TRUE(form_->close());
    form_.reset();
  }
  static void Click(QWidget* dialog, const char* button) {
    Child<QPushButton>(dialog, button)->click();
  }

  std::unique_ptr<TMainForm> form_;
  // Full paths of the copied mask and texture in the temporary folder.
  std::string mask_, texture_;
};

// A new user is led to a rendered stereogram; the wizard does not come back after other dialogs.
TEST_F(MainFormDialogsTest, FirstStartLeadsThroughTheWizardToAStereogram) {
  bool wizardShown = false;
  // The handler is registered before OpenShown, because the wizard comes up during the first
  // activation inside that call. Picking item 1 of m_rgTextured leads to the page with the texture
  // path.
  ActOnModal("WizardForm", [&](QWidget* wizard) {
    wizardShown = true;
    Click(wizard, "NextButton");
    Child<QLineEdit>(wizard, "m_edMaskPath")->setText(QString::fromStdString(mask_));
    Click(wizard, "NextButton");
    Click(wizard, "NextButton");
    Child<TRadioGroup>(wizard, "m_rgTextured")->Item(1)->click();
    Click(wizard, "NextButton");
    Child<QLineEdit>(wizard, "m_edTexPath")->setText(QString::fromStdString(texture_));
    Click(wizard, "FinishButton");
  });
  TMainForm& form = OpenShown(true);
  // QTRY keeps the event loop running for up to 10 seconds. It succeeds only once the handler has
  // run and no modal window is left.
  QTRY_VERIFY_WITH_TIMEOUT(wizardShown && !QApplication::activeModalWidget(), 10000);
  EXPECT_EQ(form.Engine().OutputImage.Width(), 640);
  EXPECT_EQ(form.Engine().OutputImage.Height(), 480);
  // Status panel 2 reports the size and colour depth of the rendered picture.
  EXPECT_EQ(Child<QLabel>(&form, "StatusPanel2")->text(), "640x480 24 color bits image");
  // Another dialog closes; the next modal window is that dialog again, not the wizard.
  ActOnModal("OpsForm", [](QWidget* options) { Click(options, "CancelButton"); });
  // Each Trigger gets its own handler. Two rounds show that the wizard stays away after more than
  // one dialog has closed.
  Trigger("Options1");
  ActOnModal("OpsForm", [](QWidget* options) { Click(options, "CancelButton"); });
  Trigger("Options1");
}

TEST_F(MainFormDialogsTest, WizardOffOnStartupIsSavedAtClose) {
  bool wizardShown = false;
  ActOnModal("WizardForm", [&](QWidget* wizard) {
    wizardShown = true;
    // On a first start the box is checked, so this click clears it. Cancel then leaves the wizard,
    // and the cleared choice still takes effect.
    Child<QCheckBox>(wizard, "m_cbShowWizard")->click();
    Click(wizard, "CancelButton");
  });
  OpenShown(true);
  QTRY_VERIFY_WITH_TIMEOUT(wizardShown && !QApplication::activeModalWidget(), 10000);
  EXPECT_FALSE(form_->WindowOptions().ShowWizard);
  Close();
  // With true as the default, a missing key fails this check; only a false that was actually
  // written passes.
  EXPECT_FALSE(TIniFile(Path("Dotweave.cfg")).ReadBool("Options", "ShowWizard", true));
}

TEST_F(MainFormDialogsTest, EachCommandOpensItsDialog) {
  struct Case {
    const char* action;
    const char* dialog;
    const char* cancel;
  } cases[] = {
      {"Options1", "OpsForm", "CancelButton"},
      {"Stereogramwizard1", "WizardForm", "CancelButton"},
      {"Randomdotcolors1", "RandomColorsForm", "CancelBtn"},
      {"Blending1", "BlendForm", "CancelButton"},
  };
  TMainForm& form = OpenShown();
  // Random-dot mode is switched on and the commands are refreshed first, because the dot colours
  // command is disabled in texture mode.
  form.Engine().Params.Randm = true;
  form.UpdateCommands();
  for (const Case& c : cases) {
    QString seen;
    // `seen` takes the object name of whichever window the handler received. Checking it after
    // Trigger shows that the right dialog came up and was answered.
    ActOnModal(c.dialog, [&](QWidget* dialog) {
      seen = dialog->objectName();
      Click(dialog, c.cancel);
    });
    Trigger(c.action);
    EXPECT_EQ(seen, c.dialog) << c.action;
  }
}

TEST_F(MainFormDialogsTest, OptionsApplyRendersAtTheNewSizeAndIsKeptAfterARestart) {
  OpenRendered();
  ActOnModal("OpsForm", [](QWidget* options) {
    // Index 1 of the resolution list gives 800x600, as the checks below show. Pressing
    // CloseButton, not Cancel, takes the values, and the window renders again before Trigger
    // returns.
    Child<QComboBox>(options, "Resolution")->setCurrentIndex(1);
    Child<QRadioButton>(options, "Rand")->click();
    Child<QSpinBox>(options, "NumDotUpDown")->setValue(500);
    Click(options, "CloseButton");
  });
  Trigger("Options1");
  EXPECT_EQ(form_->Engine().OutputImage.Width(), 800);
  EXPECT_EQ(form_->Engine().OutputImage.Height(), 600);
  Close();
  // A second window on the same folder reads back the settings the first one wrote when it closed.
  TMainForm& again = OpenShown();
  EXPECT_EQ(again.Engine().Params.PWidth, 800);
  EXPECT_EQ(again.Engine().Params.DotNum, 500);
  EXPECT_TRUE(again.Engine().Params.Randm);
}

TEST_F(MainFormDialogsTest, DotColoursFromTheMainWindowSetUseGradient) {
  TMainForm& form = OpenRendered();
  TStereoParams& p = form.Engine().Params;
  p.Randm = true;
  p.UseGradient = false;
  p.Colors = {};  // an empty list is offered as white
  // UpdateCommands enables the dot colours command now that Randm is set.
  form.UpdateCommands();
  bool startedChecked = false;
  ActOnModal("RandomColorsForm", [&](QWidget* dialog) {
    auto* box = Child<QCheckBox>(dialog, "SelectedOnlyBox");
    // The box starts checked while UseGradient is false. Clearing it and pressing Apply turns
    // UseGradient on.
    startedChecked = box->isChecked();
    box->click();
    Click(dialog, "ApplyBtn");
  });
  Trigger("Randomdotcolors1");
  EXPECT_TRUE(startedChecked);
  EXPECT_TRUE(p.UseGradient);
  // Applying writes the single offered colour back, so the list is no longer empty.
  EXPECT_EQ(p.Colors, std::vector<TColor>{16777215});
}

// The blend is laid over the picture once: the next render is clean, the values stay stored.
TEST_F(MainFormDialogsTest, BlendingIsAOneTimeChangeOfThePicture) {
  TMainForm& form = OpenRendered();
  // This copy of the first render is compared against both after the blend and after the next
  // render.
  const TDIB clean = form.Engine().OutputImage;
  ActOnModal("BlendForm", [](QWidget* dialog) {
    Child<QSlider>(dialog, "Parametr")->setValue(80);
    Click(dialog, "ApplyButton");
  });
  Trigger("Blending1");
  EXPECT_FALSE(form.Engine().OutputImage == clean);
  EXPECT_EQ(Child<QLabel>(&form, "StatusPanel0")->text(), "");
  // The preview shows the blended picture.
  const TDIB& preview = Child<TDXPaintBox>(&form, "DXPaintBox1")->DIB();
  // Only the top-left pixel is compared, as a sample showing that the preview received the blended
  // picture.
  EXPECT_EQ(preview.PixelColor(0, 0), form.Engine().OutputImage.PixelColor(0, 0));
  form.SpRunClick();
  // A fresh render gives back the clean picture bit for bit, so the blend does not persist through
  // the render parameters.
  EXPECT_TRUE(form.Engine().OutputImage == clean);
  // The blend volume of 80 is still written to the Blending section of the settings.
  EXPECT_EQ(form.Settings().ReadInteger("Blending", "Volume", 0), 80);
}

TEST_F(MainFormDialogsTest, CancelledDialogsChangeNothing) {
  TMainForm& form = OpenRendered();
  // Copies of the parameters and the picture, taken before either dialog opens.
  const TStereoParams before = form.Engine().Params;
  const TDIB picture = form.Engine().OutputImage;
  ActOnModal("OpsForm", [](QWidget* options) {
    // Index 2 would change the size if it were applied.
    Child<QComboBox>(options, "Resolution")->setCurrentIndex(2);
    Click(options, "CancelButton");
  });
  Trigger("Options1");
  ActOnModal("BlendForm", [](QWidget* dialog) {
    Child<QSlider>(dialog, "Parametr")->setValue(80);
    Click(dialog, "CancelButton");
  });
  Trigger("Blending1");
  EXPECT_EQ(form.Engine().Params, before);
  EXPECT_TRUE(form.Engine().OutputImage == picture);
  // A cancelled blend writes no Blending section at all.
  EXPECT_FALSE(form.Settings().SectionExists("Blending"));
}

}  // namespace
