// Enter and Esc in every dialog of Dotweave, for every control that takes the focus.
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include <QPrinter>
#include <fstream>

#include "../shared/ui/dialog_keys.h"
#include "../support/temp_dir.h"
#include "dialog_test_support.h"
#include "dotweave/anim.h"
#include "dotweave/blend_form.h"
#include "dotweave/main_form.h"
#include "dotweave/ops_form.h"
#include "dotweave/print.h"
#include "dotweave/random_colors_form.h"
#include "dotweave/text_mask_form.h"
#include "dotweave/wizard_form.h"
#include "engine/core/host.h"
#include "platform/ini_file.h"

namespace {

using dialogkeys::TDialogFactory;

// Builds each Dotweave dialog fresh on demand, so every key check starts from a new window. The
// main window, the printer and the mask file live here because several factories need them;
// params_, output_, settings_ and window_ come from the base fixture.
class DialogKeysTest : public dialogtest::TDialogFixture {
 protected:
  // A one-byte file named mask.bmp is created for the wizard factories, which set it as the mask
  // file name, and the printer writes PDF into the test folder.
  void SetUp() override {
    TDialogFixture::SetUp();
    mask_ = Path("mask.bmp");
    std::ofstream(mask_) << "m";
    printer_ = std::make_unique<QPrinter>();
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(QString::fromStdString(Path("page.pdf")));
  }
  // The main window is destroyed before the base fixture's own teardown runs.
  void TearDown() override {
    main_.reset();
    TDialogFixture::TearDown();
  }
  // Made on first use and then shared, so only the cases that call Main (Print, animation import,
  // shortcuts) create the main window, which is given the test folder.
  TMainForm& Main() {
    if (!main_) main_ = std::make_unique<TMainForm>(QString::fromStdString(dir_.string()));
    return *main_;
  }
  // The wizard on step `page`, reached with a valid mask so that every page can be seen.
  TDialogFactory WizardOn(int page) {
    // The factory captures this and the page number and sets the mask and the random-dots flag in
    // params_ only when it is called. It fails the test if Next is ever disabled on the way to
    // `page`; page 0 clicks nothing.
    return [this, page]() -> std::unique_ptr<QDialog> {
      params_.MaskFileName = mask_;
      params_.Randm = true;  // no texture needed on the way
      auto wizard = std::make_unique<TWizardForm>(params_, host_.Host());
      auto* next = wizard->findChild<QPushButton*>(QStringLiteral("NextButton"));
      for (int i = 0; i < page; ++i) {
        EXPECT_TRUE(next->isEnabled()) << "step " << i;
        next->click();
      }
      return wizard;
    };
  }

  struct TCase {
    const char* dialog;
    TDialogFactory make;
    QString defaultButton;  // pressed by Enter where no button has the focus; empty: none
  };
  // Six fixed dialogs come first, then eight wizard cases, one per step 0 to 7. The animation
  // import has an empty default, so Enter with no button focused is expected to press nothing
  // there.
  std::vector<TCase> Cases() {
    std::vector<TCase> cases = {
        {"Options", [this] { return std::make_unique<TOpsForm>(params_, host_.Host()); },
         "CloseButton"},
        {"Random Dots Colors",
         [this] {
           auto form = std::make_unique<TRandomColorsForm>(host_.Host());
           form->SetColors({0xFFFFFF, 0x0000FF, 0x00FF00});
           return form;
         },
         "ApplyBtn"},
        {"Blending Options",
         [this] { return std::make_unique<TBlendForm>(output_, *settings_, window_, host_.Host()); },
         "CancelButton"},
        {"Print", [this] { return std::make_unique<TPrintForm>(Main(), *printer_); }, "BtnPrint"},
        {"Import of Animated Mask", [this] { return std::make_unique<TAnimForm>(Main()); }, ""},
        {"New text mask",
         [this] {
           auto form =
               std::make_unique<TTextMaskForm>(params_, TRandom{}, Path("masks"), host_.Host());
           // OK waits for a text.
           form->findChild<QPlainTextEdit*>(QStringLiteral("TextEdit"))->setPlainText("A");
           return form;
         },
         "OkButton"},
    };
    // The last page has no next one: Enter off the buttons finishes there.
    for (int page = 0; page <= 7; ++page)
      cases.push_back({"Wizard", WizardOn(page), page < 7 ? "NextButton" : "FinishButton"});
    return cases;
  }

  // Records help topics and wizard requests from every dialog built by this fixture; each Host()
  // call hands out fresh callbacks into it.
  dialogtest::TRecordingHost host_;
  std::unique_ptr<QPrinter> printer_;
  std::string mask_;
  std::unique_ptr<TMainForm> main_;
};

// Cases() is rebuilt per test, so every factory builds new dialogs, and SCOPED_TRACE tags each
// failure with the dialog's name.
TEST_F(DialogKeysTest, EnterPressesTheFocusedButtonElseTheDefault) {
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(c.dialog);
    dialogkeys::ExpectEnterRule(c.make, c.defaultButton);
  }
}

// Uses the same factories as the Enter test; the default button plays no part here.
TEST_F(DialogKeysTest, EscInEveryEditCancels) {
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(c.dialog);
    dialogkeys::ExpectEscCancelsFromEveryEdit(c.make);
  }
}

}  // namespace

namespace {

// Shortcuts need a shown, active main window, so the wizard that would open on first activation is
// turned off and the test waits for activation. The helper returns the key sequences it tried, and
// each listed shortcut must be among them, so one dropped from the window fails here.
TEST_F(DialogKeysTest, EveryShortcutFromEveryControl) {
  TMainForm& form = Main();
  form.WizardOnFirstActivation = false;
  form.setGeometry(60, 50, 700, 560);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  const QStringList tried = dialogkeys::ExpectShortcutsFromEveryControl(form);
  for (const char* key : {"Ctrl+W", "Ctrl+O", "Ctrl+M", "Ctrl+T", "Ctrl+A", "Alt+Return", "F1"})
    EXPECT_TRUE(tried.contains(QString::fromLatin1(key))) << key;
}

}  // namespace
