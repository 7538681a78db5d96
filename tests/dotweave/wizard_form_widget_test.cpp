/*
 * Drives the wizard dialog through its real Qt widgets, clicking buttons, pressing keys and
 * setting values, then checks which page is shown, which buttons are enabled, and what ends up in
 * TStereoParams after Finish or Cancel. The form reads params_ when it is built and writes to it
 * only when it is accepted. The recording host answers file dialogs from its chosen queue and
 * records help topics and every write of the show-on-startup choice. The fixture creates a mask
 * file and a texture file, because the wizard counts only files that exist.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "../support/temp_dir.h"
#include "dialog_test_support.h"
#include "dotweave/dialog_parts.h"
#include "dotweave/wizard_form.h"

namespace {

using dialogtest::Child;

class WizardFormTest : public testsupport::TTempDirTest {
 protected:
  // TestApp comes before any widget is built. The two files only need to exist, so one character
  // each is enough.
  void SetUp() override {
    TTempDirTest::SetUp();
    TestApp();
    mask_ = Path("mask.bmp");
    texture_ = Path("texture.bmp");
    std::ofstream(mask_) << "m";
    std::ofstream(texture_) << "t";
  }
  // The form is destroyed before the base tear-down runs, so it is gone before the temporary
  // folder is cleaned up.
  void TearDown() override {
    form_.reset();
    TTempDirTest::TearDown();
  }
  // The form takes params_ as it stands at this call, so a test must set params_ first. Opening
  // again replaces the previous form.
  TWizardForm& Open(bool fullScreen = false) {
    form_ = std::make_unique<TWizardForm>(params_, host_.Host(fullScreen));
    return *form_;
  }
  template <class T>
  T* Get(const char* name) {
    return Child<T>(form_.get(), name);
  }
  bool On(const char* name) { return Get<QWidget>(name)->isEnabled(); }
  // Pages are known by object name, for example "Page 4.1" for the random-dot variant of step 4.
  QString Page() { return Get<QStackedWidget>("Notebook")->currentWidget()->objectName(); }
  // Like any QPushButton click, these do nothing while the button is disabled.
  void Next() { Get<QPushButton>("NextButton")->click(); }
  void Back() { Get<QPushButton>("BackButton")->click(); }

  TStereoParams params_;
  dialogtest::TRecordingHost host_;
  std::unique_ptr<TWizardForm> form_;
  std::string mask_, texture_;
};

// The whole road of a new user: every page from the welcome to "&Finish", mask and texture.
TEST_F(WizardFormTest, FullRunWithMaskAndTexture) {
  // Item 1 of the render-direction group stores -1, so starting from 1 proves the click is what
  // changed the value.
  params_.RenderDirection = 1;
  Open();
  const char* pages[] = {"Page 0", "Page 1", "Page 2", "Page 3",
                         "Page 4", "Page 5", "Page 6", "Page 7"};
  EXPECT_EQ(Page(), pages[0]);
  EXPECT_FALSE(On("BackButton"));
  EXPECT_FALSE(On("FinishButton"));
  // Each pass moves forward one page, checks that it arrived, and then fills in that page's input.
  for (int step = 1; step <= 7; ++step) {
    Next();
    ASSERT_EQ(Page(), pages[step]) << step;
    if (step == 1) Get<QLineEdit>("m_edMaskPath")->setText(QString::fromStdString(mask_));
    if (step == 2) Get<TRadioGroup>("m_rgRenderDir")->Item(1)->click();
    if (step == 3) Get<TRadioGroup>("m_rgTextured")->Item(1)->click();
    // The texture page keeps Next off until a file is chosen. The queued name answers the file
    // dialog opened by the browse button.
    if (step == 4) {
      EXPECT_FALSE(On("NextButton"));  // not past the texture page without a texture
      host_.chosen << QString::fromStdString(texture_);
      Get<QPushButton>("m_btnTexPath")->click();
      Get<TRadioGroup>("m_rgStretch")->Item(2)->click();
    }
    if (step == 5) Get<QComboBox>("Resolution")->setCurrentIndex(1);
    // The spin box shows 60 but 51 is what gets stored, so the form does not write this value
    // through unchanged.
    if (step == 6) Get<QSpinBox>("DDepth")->setValue(60);
    if (step == 7) Get<QComboBox>("GuideDots")->setCurrentIndex(2);
  }
  EXPECT_FALSE(On("NextButton"));
  EXPECT_TRUE(On("FinishButton"));
  Get<QPushButton>("FinishButton")->click();
  EXPECT_EQ(form_->result(), QDialog::Accepted);
  EXPECT_EQ(params_.MaskFileName, mask_);
  EXPECT_EQ(params_.FonFileName, texture_);
  EXPECT_FALSE(params_.Randm);
  EXPECT_EQ(params_.RenderDirection, -1);
  EXPECT_EQ(params_.StretchMode, 2);
  EXPECT_EQ(params_.Resolution, 1);
  // Size list entry 1 gives 800x600, and 110 is the automatic period for a width of 800 (see
  // AutoPeriodFollowsTheWidth).
  EXPECT_EQ(params_.PWidth, 800);
  EXPECT_EQ(params_.PHeight, 600);
  EXPECT_EQ(params_.Base, 110);
  EXPECT_EQ(params_.DDepth, 51);
  EXPECT_EQ(params_.GuideDots, 2);
}

// Enter goes on page by page and finishes on the last page; back from there it goes on again.
TEST_F(WizardFormTest, EnterLeadsThroughThePagesAndFinishesOnTheLast) {
  // A mask plus random dots satisfies the rule on every page, so Enter alone can walk through the
  // whole wizard.
  params_.MaskFileName = mask_;
  params_.Randm = true;
  Open();
  form_->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  auto enter = [this] {
    form_->setFocus();  // off the buttons, as after typing in a field
    QTest::keyClick(form_.get(), Qt::Key_Return);
  };
  // Seven presses go from Page 0 to Page 7.
  for (int step = 1; step <= 7; ++step) enter();
  ASSERT_EQ(Page(), "Page 7");
  // After going back to Page 6, Enter moves to Page 7 again instead of finishing; only on the last
  // page does it accept.
  Back();
  enter();
  ASSERT_EQ(Page(), "Page 7");
  EXPECT_TRUE(form_->isVisible());
  enter();
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(form_->result(), QDialog::Accepted);
}

// A stored mask name whose file no longer exists is not shown in the field. That leaves step 1
// with neither Next nor Finish.
TEST_F(WizardFormTest, WithoutAMaskOnlyTheWelcomePageGoesOn) {
  params_.MaskFileName = Path("gone.bmp");  // a stored file that no longer exists
  Open();
  EXPECT_EQ(Get<QLineEdit>("m_edMaskPath")->text(), "");
  EXPECT_TRUE(On("NextButton"));
  Next();
  EXPECT_EQ(form_->Step(), 1);
  EXPECT_FALSE(On("NextButton"));
  EXPECT_FALSE(On("FinishButton"));
  Next();  // the key or a script cannot pass the rule either
  EXPECT_EQ(form_->Step(), 1);
  // Path("") is the temporary folder itself, and a folder does not count as a mask.
  Get<QLineEdit>("m_edMaskPath")->setText(QString::fromStdString(Path("")));  // a folder
  EXPECT_FALSE(On("FinishButton"));
}

// The random-dot variant of step 4 is reached after four Nexts, and it uses the general help
// topic. Two Backs from Page 5 skip back over it to Page 3.
TEST_F(WizardFormTest, RandomDotsTakeThePageOfDots) {
  params_.Randm = true;
  params_.MaskFileName = mask_;
  Open();
  for (int i = 0; i < 4; ++i) Next();
  EXPECT_EQ(Page(), "Page 4.1");
  EXPECT_EQ(form_->HelpTopic(), "Stereogram_wizard.htm");
  Next();
  EXPECT_EQ(Page(), "Page 5");
  Back();
  Back();
  EXPECT_EQ(Page(), "Page 3");
  // Switching to textures makes step 4 the texture page, whose help topic is textures.htm. F1
  // sends that topic to the host exactly once.
  Get<TRadioGroup>("m_rgTextured")->Item(1)->click();
  Next();
  EXPECT_EQ(Page(), "Page 4");
  EXPECT_EQ(form_->HelpTopic(), "textures.htm");
  form_->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  QTest::keyClick(form_.get(), Qt::Key_F1);
  EXPECT_EQ(host_.helpTopics, QStringList{"textures.htm"});
}

// Finishing right after choosing the mask writes back exactly what the pages showed. With
// automatic period on and a width of 1000 the period becomes 138, and only Base and MaskFileName
// differ from before.
TEST_F(WizardFormTest, FinishFromPageOneWritesWhatTheWizardShowed) {
  params_.AutoBase = true;
  params_.CustomRez = true;
  params_.PWidth = 1000;
  params_.PHeight = 700;
  params_.Base = 60;
  params_.DDepth = 40;
  params_.Randm = true;  // no texture needed
  const TStereoParams before = params_;
  Open();
  Next();
  host_.chosen << QString::fromStdString(mask_);
  Get<QPushButton>("m_btnMaskPath")->click();
  ASSERT_TRUE(On("FinishButton"));
  Get<QPushButton>("FinishButton")->click();
  TStereoParams want = before;
  want.Base = 138;  // the automatic period of the width, whatever "Base" held
  want.MaskFileName = mask_;
  EXPECT_EQ(params_, want);
}

// Changing the width moves the period with it: 800 gives 110 and 1000 gives 138. The Auto button
// restores depth 90 and blur 0.
TEST_F(WizardFormTest, AutoPeriodFollowsTheWidth) {
  params_.CustomRez = true;
  params_.PWidth = 800;
  Open();
  EXPECT_EQ(Get<QSpinBox>("m_udBase")->value(), 110);
  Get<QSpinBox>("WidthUpDown")->setValue(1000);
  EXPECT_EQ(Get<QSpinBox>("m_udBase")->value(), 138);
  Get<QPushButton>("AutoButton")->click();  // "Restore Defaults"
  EXPECT_EQ(Get<QSpinBox>("DDepth")->value(), 90);
  EXPECT_EQ(Get<QSpinBox>("BlurUpDown")->value(), 0);
}

// In full screen the size list is locked, but a size set by hand stays editable.
TEST_F(WizardFormTest, FullScreenLocksTheSizeList) {
  // Each value gets its own new form. In full screen the size list and the custom-size box are
  // both disabled, and the width spin box is enabled only when the size was set by hand.
  for (const bool custom : {false, true}) {
    params_.CustomRez = custom;
    Open(true);
    EXPECT_FALSE(On("Resolution"));
    EXPECT_FALSE(On("CustRez"));
    EXPECT_EQ(On("WidthUpDown"), custom);
  }
}

// Unticking the box causes exactly one write of false to the host, at the moment of the click.
// Cancel afterwards leaves params_ equal to before, even though the size list was changed.
TEST_F(WizardFormTest, ShowOnStartupIsWrittenAtOnceAndCancelKeepsTheRest) {
  const TStereoParams before = params_;
  Open();
  EXPECT_TRUE(Get<QCheckBox>("m_cbShowWizard")->isChecked());
  Get<QCheckBox>("m_cbShowWizard")->click();
  EXPECT_EQ(host_.showWizard, std::vector<bool>{false});
  Get<QComboBox>("Resolution")->setCurrentIndex(2);
  Get<QPushButton>("CancelButton")->click();
  EXPECT_EQ(form_->result(), QDialog::Rejected);
  EXPECT_EQ(params_, before);
}

// Nine pages: the eight steps plus the random-dot variant of step 4. Each page needs at least one
// label whose pixmap is set.
TEST_F(WizardFormTest, EveryPageHasItsPicture) {
  Open();
  auto* notebook = Get<QStackedWidget>("Notebook");
  ASSERT_EQ(notebook->count(), 9);
  for (int i = 0; i < notebook->count(); ++i) {
    const QList<QLabel*> labels = notebook->widget(i)->findChildren<QLabel*>();
    bool picture = false;
    for (const QLabel* label : labels) picture = picture || !label->pixmap().isNull();
    EXPECT_TRUE(picture) << notebook->widget(i)->objectName().toStdString();
  }
}

}  // namespace
