/*
 * Exercises the options dialog through its named child controls. Each test fills params_, opens a
 * TOpsForm over it with a recording host, drives spin boxes, radio groups, check boxes and
 * buttons, then checks the controls or the params written back. Params must be set before Open,
 * because the opened form shows what params_ holds at that moment. CloseButton writes the controls
 * into params_ and CancelButton leaves them as they were; help requests collect in
 * host_.helpTopics.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "dialog_test_support.h"
#include "dotweave/dialog_parts.h"
#include "dotweave/ops_form.h"
#include "dotweave/random_colors_form.h"

namespace {

using dialogtest::Child;

class OpsFormTest : public ::testing::Test {
 protected:
  // Runs before every test, so the application exists before Open builds any widget.
  void SetUp() override { TestApp(); }
  // Each call builds a fresh form over params_ and destroys the previous one, so a looping test
  // can change params_ and reopen. The fullScreen flag goes to the host; with it on, the size
  // controls open disabled.
  TOpsForm& Open(bool fullScreen = false) {
    form_ = std::make_unique<TOpsForm>(params_, host_.Host(fullScreen));
    return *form_;
  }
  // Both helpers look a child up by its object name; On reports only whether that control is
  // enabled.
  QSpinBox* Spin(const char* name) { return Child<QSpinBox>(form_.get(), name); }
  bool On(const char* name) { return Child<QWidget>(form_.get(), name)->isEnabled(); }

  TStereoParams params_;
  dialogtest::TRecordingHost host_;
  std::unique_ptr<TOpsForm> form_;
};

// The names are the lookup keys every other test relies on, so renaming a control breaks them here
// first, with the missing name printed.
TEST_F(OpsFormTest, EveryNamedControlIsThere) {
  Open();
  for (const char* name :
       {"m_edBase",     "m_udBase",     "m_cbAuto",     "AutoButton",  "Edit3",
        "UpDown3",      "Edit5",        "DDepth",       "Edit6",       "OverUpDown",
        "Edit2",        "BlurUpDown",   "Edit4",        "JpegQual",    "RenderDirGroup",
        "GroupBox1",    "FromFile",     "Rand",         "DotGroup",    "NumDotEdit",
        "NumDotUpDown", "RndDlgBtn",    "StretchGroup", "RenderGroup", "BitRate",
        "Label4",       "Resolution",   "CustRez",      "WidthEdit",   "WidthUpDown",
        "HeightEdit",   "HeightUpDown", "CancelButton", "CloseButton", "HelpBtn",
        "GuideDots",    "GuidesLabel"})
    EXPECT_NE(form_->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
  EXPECT_EQ(form_->windowTitle(), "Options");
}

TEST_F(OpsFormTest, OpeningShowsTheSettings) {
  struct Case {
    const char* what;
    bool autoOn, custom, fullScreen;
    int width, base;
    int wantPeriod;
    bool periodOn, sizeListOn, sizeEditsOn;
  } cases[] = {
      {"auto, manual size: the stored period", true, true, false, 800, 60, 60, false, true, true},
      {"auto, preset: the automatic period", true, false, false, 640, 60, 88, false, true, false},
      {"no auto: the period can be typed", false, true, false, 800, 60, 60, true, true, true},
      {"full screen: no size control", false, true, true, 800, 60, 60, true, false, false},
  };
  for (const Case& c : cases) {
    params_.AutoBase = c.autoOn;
    params_.CustomRez = c.custom;
    params_.PWidth = c.width;
    params_.Base = c.base;
    // A stored depth of 30 shows as 81 in the DDepth box, so the spin box does not hold the raw
    // value; the Apply test shows the reverse, with 100 typed and 11 stored.
    params_.DDepth = 30;
    Open(c.fullScreen);
    EXPECT_EQ(Spin("m_udBase")->value(), c.wantPeriod) << c.what;
    EXPECT_EQ(Spin("DDepth")->value(), 81) << c.what;
    EXPECT_EQ(On("m_udBase"), c.periodOn) << c.what;
    for (const char* name : {"Resolution", "CustRez", "Label4"})
      EXPECT_EQ(On(name), c.sizeListOn) << c.what << " " << name;
    for (const char* name : {"WidthUpDown", "HeightUpDown"})
      EXPECT_EQ(On(name), c.sizeEditsOn) << c.what << " " << name;
  }
}

TEST_F(OpsFormTest, PatternKindEnablesItsGroup) {
  Open();
  EXPECT_TRUE(Child<QRadioButton>(form_.get(), "FromFile")->isChecked());
  EXPECT_TRUE(On("StretchGroup"));
  EXPECT_FALSE(On("DotGroup"));
  Child<QRadioButton>(form_.get(), "Rand")->click();
  EXPECT_FALSE(On("StretchGroup"));
  EXPECT_TRUE(On("DotGroup"));
  EXPECT_TRUE(On("RndDlgBtn"));
}

// Each limit follows the current width. Widening from 4000 to 5000 lowers the oversampling maximum
// to 8 and clamps the value 10 down to it, and narrowing to 640 caps the period at 160.
TEST_F(OpsFormTest, WidthLowersOversamplingAndPeriodLimits) {
  params_.CustomRez = true;
  params_.AutoBase = false;
  params_.PWidth = 4000;
  params_.Oversampling = 10;
  params_.Base = 900;
  Open();
  ASSERT_EQ(Spin("OverUpDown")->value(), 10);
  Spin("WidthUpDown")->setValue(5000);
  EXPECT_EQ(Spin("OverUpDown")->value(), 8);
  EXPECT_EQ(Spin("OverUpDown")->maximum(), 8);
  Spin("WidthUpDown")->setValue(640);
  EXPECT_EQ(Spin("m_udBase")->maximum(), 160);
  EXPECT_EQ(Spin("m_udBase")->value(), 160);
  // A typed width counts once it is complete, not at each digit on the way.
  Spin("WidthUpDown")->setValue(10000);
  QLineEdit* edit = Child<QLineEdit>(form_.get(), "WidthEdit");
  edit->selectAll();
  QTest::keyClicks(edit, "4000");
  // The half-typed 4000 must not lift the period limit yet, so the period stays at 160.
  EXPECT_EQ(Spin("m_udBase")->value(), 160);
  Spin("m_udBase")->setValue(900);
  // On Return the width 4000 takes effect, and the period of 900 set meanwhile survives because
  // the limit rises with it.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(Spin("WidthUpDown")->value(), 4000);
  EXPECT_EQ(Spin("m_udBase")->value(), 900);
}

// Preset index 2 fills in 1024 by 768 and shows an automatic period of 141. Closing stores 142,
// the even value.
TEST_F(OpsFormTest, PresetWithAutoAndApplyStoresTheEvenPeriod) {
  Open();
  Child<QComboBox>(form_.get(), "Resolution")->setCurrentIndex(2);
  EXPECT_EQ(Spin("WidthUpDown")->value(), 1024);
  EXPECT_EQ(Spin("HeightUpDown")->value(), 768);
  EXPECT_EQ(Spin("m_udBase")->value(), 141);
  Child<QPushButton>(form_.get(), "CloseButton")->click();
  EXPECT_EQ(form_->result(), QDialog::Accepted);
  EXPECT_EQ(params_.Base, 142);
  EXPECT_EQ(params_.PWidth, 1024);
  EXPECT_EQ(params_.Resolution, 2);
}

TEST_F(OpsFormTest, ApplyWritesEveryControlAndCancelNothing) {
  // The same edits run twice, once closed with Apply and once cancelled, so each case starts from
  // default params.
  for (const bool apply : {true, false}) {
    params_ = TStereoParams{};
    const TStereoParams before = params_;
    Open();
    Child<QCheckBox>(form_.get(), "CustRez")->click();
    Spin("WidthUpDown")->setValue(900);
    Spin("HeightUpDown")->setValue(700);
    Child<QCheckBox>(form_.get(), "m_cbAuto")->click();
    Spin("m_udBase")->setValue(75);
    Spin("UpDown3")->setValue(50);
    Spin("DDepth")->setValue(100);
    Spin("OverUpDown")->setValue(3);
    Spin("BlurUpDown")->setValue(4);
    Spin("JpegQual")->setValue(60);
    Child<TRadioGroup>(form_.get(), "RenderDirGroup")->Item(1)->click();
    Child<QRadioButton>(form_.get(), "Rand")->click();
    Spin("NumDotUpDown")->setValue(700);
    Child<TRadioGroup>(form_.get(), "RenderGroup")->Item(0)->click();
    Child<TRadioGroup>(form_.get(), "BitRate")->Item(0)->click();
    Child<QComboBox>(form_.get(), "GuideDots")->setCurrentIndex(1);
    Child<QPushButton>(form_.get(), apply ? "CloseButton" : "CancelButton")->click();
    if (!apply) {
      EXPECT_EQ(form_->result(), QDialog::Rejected);
      EXPECT_EQ(params_, before);
      continue;
    }
    const TStereoParams& p = params_;
    EXPECT_TRUE(p.CustomRez);
    EXPECT_EQ(p.PWidth, 900);
    EXPECT_EQ(p.PHeight, 700);
    EXPECT_FALSE(p.AutoBase);
    // The period typed as 75 is stored as 76, again rounded to an even value.
    EXPECT_EQ(p.Base, 76);
    EXPECT_EQ(p.PerSent, 50);
    EXPECT_EQ(p.DDepth, 11);
    EXPECT_EQ(p.Oversampling, 3);
    EXPECT_EQ(p.Blur, 4);
    EXPECT_EQ(p.JpegQual, 60);
    // The second render-direction item is stored as -1, and the first bit-rate item as 8.
    EXPECT_EQ(p.RenderDirection, -1);
    EXPECT_TRUE(p.Randm);
    EXPECT_EQ(p.DotNum, 700);
    EXPECT_EQ(p.Algorithm, 0);
    EXPECT_EQ(p.BitRate, 8);
    EXPECT_EQ(p.GuideDots, 1);
  }
}

// AutoButton restores defaults for depth, oversampling, stretch and render direction, but keeps
// the dot count, which stays at 333.
TEST_F(OpsFormTest, RestoreDefaultsInTextureMode) {
  params_.DotNum = 333;
  params_.StretchMode = 3;
  params_.Oversampling = 4;
  params_.RenderDirection = -1;
  Open();
  Child<QPushButton>(form_.get(), "AutoButton")->click();
  EXPECT_EQ(Spin("NumDotUpDown")->value(), 333);
  EXPECT_EQ(Child<TRadioGroup>(form_.get(), "StretchGroup")->ItemIndex(), 0);
  EXPECT_EQ(Spin("DDepth")->value(), 90);
  EXPECT_EQ(Spin("OverUpDown")->value(), 1);
  EXPECT_EQ(Child<TRadioGroup>(form_.get(), "RenderDirGroup")->ItemIndex(), 0);
}

// The dot-colours dialog opened from here starts from "UseGradient" and hands its box back; the
// options dialog's own Cancel drops both.
TEST_F(OpsFormTest, DotColoursCarryTheGradientChoice) {
  for (const bool apply : {true, false}) {
    params_ = TStereoParams{};
    params_.Randm = true;
    params_.UseGradient = true;
    Open();
    bool startedChecked = true;
    // The handler is registered before RndDlgBtnClick, because the colours dialog runs modally and
    // would block the test until it closes.
    ActOnModal("RandomColorsForm", [&](QWidget* modal) {
      auto* box = Child<QCheckBox>(modal, "SelectedOnlyBox");
      startedChecked = box->isChecked();
      box->click();
      Child<QPushButton>(modal, "ApplyBtn")->click();
    });
    form_->RndDlgBtnClick();
    EXPECT_FALSE(startedChecked);
    EXPECT_EQ(form_->ColorList(), std::vector<TColor>{16777215});
    Child<QPushButton>(form_.get(), apply ? "CloseButton" : "CancelButton")->click();
    // Apply stores the unticked box, so UseGradient becomes false; Cancel keeps the true it
    // started with.
    EXPECT_EQ(params_.UseGradient, !apply) << apply;
  }
}

// The form is shown and made active first so that setFocus gives real focus. The help button and
// F1 both ask for the topic of the focused control.
TEST_F(OpsFormTest, HelpTopicFollowsTheFocus) {
  Open();
  form_->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  Spin("DDepth")->setFocus();
  form_->HelpBtnClick();
  Child<TRadioGroup>(form_.get(), "StretchGroup")->Item(1)->setFocus();
  QTest::keyClick(form_.get(), Qt::Key_F1);
  EXPECT_EQ(host_.helpTopics, QStringList({"options.htm", "textures.htm"}));
}

}  // namespace
