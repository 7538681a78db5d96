/*
 * Widget tests of TBlendForm, built over an output picture, a settings file, a recording main
 * window and a recording host. On opening it shows the defaults or the stored Blending values.
 * Every control change re-blends only a reduced preview. Apply blends the picture itself, reports
 * status and progress to the main window and writes the values to the file, while Enter and Cancel
 * change nothing. Each test works in a temporary folder whose Dotweave.cfg holds nothing until
 * something writes to it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include "../support/temp_dir.h"
#include "dialog_test_support.h"
#include "dotweave/blend_form.h"
#include "dotweave/dialog_parts.h"
#include "engine/masks/fit_mask.h"

namespace {

using dialogtest::Child;

// Records what the dialog shows in the main window.
struct TRecordingWindow : TQuietHost {
  // Keeps the texts of status panel 0 only.
  std::vector<std::string> status;
  int maxProgress = 0;
  void SetStatusText(int panel, const std::string& text) override {
    if (panel == 0) status.push_back(text);
  }
  // Keeps the highest position reported, so a run that reports progress at all leaves it above 0.
  void SetProgress(int position) override { maxProgress = std::max(maxProgress, position); }
};

// A 24-bit picture with a different colour in every pixel column and row.
TDIB Picture(int w, int h) {
  // Byte 0 is the column and byte 1 is the row, so both wrap past 255 on larger pictures.
  TDIB picture;
  picture.SetSize(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = picture.ScanLine(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = 200;
    }
  return picture;
}

class BlendFormTest : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    TestApp();
    // The settings object is on the folder's config path, so reading it again from the file shows
    // what was saved.
    settings_ = std::make_unique<TIniFile>(Path("Dotweave.cfg"));
  }
  void TearDown() override {
    // The form goes before the temporary folder is removed.
    form_.reset();
    TTempDirTest::TearDown();
  }
  // Each call replaces the form, which is built from output_ as it is at that moment; tests that
  // change output_ call this afterwards.
  TBlendForm& Open() {
    form_ = std::make_unique<TBlendForm>(output_, *settings_, window_, host_.Host());
    return *form_;
  }
  QSlider* Bar(const char* name) { return Child<QSlider>(form_.get(), name); }

  TDIB output_ = Picture(320, 240);
  std::unique_ptr<TIniFile> settings_;
  TRecordingWindow window_;
  dialogtest::TRecordingHost host_;
  // Declared last, so it is destroyed before the picture, settings and hosts it was given.
  std::unique_ptr<TBlendForm> form_;
};

TEST_F(BlendFormTest, FirstOpeningShowsTheDefaults) {
  Open();
  EXPECT_EQ(form_->windowTitle(), "Blending Options");
  EXPECT_EQ(Child<TRadioGroup>(form_.get(), "Mode")->ItemIndex(), 5);  // "Circle"
  for (const char* bar : {"HorBar", "VertBar", "Parametr"}) EXPECT_EQ(Bar(bar)->value(), 50);
  EXPECT_FALSE(Child<QCheckBox>(form_.get(), "InverseBox")->isChecked());
  // 8388608 is 128 * 65536, and the colour box shows it as blue 128.
  EXPECT_EQ(form_->Blender().Color, 8388608u);
  EXPECT_EQ(Child<QWidget>(form_.get(), "ColorShape")->palette().color(QPalette::Window),
            QColor(0, 0, 128));
}

TEST_F(BlendFormTest, StoredValuesAndAModeBeyondTheList) {
  settings_->WriteInteger("Blending", "Effect", 9);
  settings_->WriteInteger("Blending", "Volume", 20);
  settings_->WriteBool("Blending", "Inverse", true);
  Open();
  // A stored effect past the end of the list selects the last item, 6.
  EXPECT_EQ(Child<TRadioGroup>(form_.get(), "Mode")->ItemIndex(), 6);  // blends as "Ellipse"
  EXPECT_EQ(Bar("Parametr")->value(), 20);
  EXPECT_TRUE(Child<QCheckBox>(form_.get(), "InverseBox")->isChecked());
}

TEST_F(BlendFormTest, PreviewSizeFollowsThePicture) {
  struct Case {
    int w, h, pw, ph;
  } cases[] = {{640, 480, 273, 205}, {800, 400, 269, 134}};
  for (const Case& c : cases) {
    output_ = Picture(c.w, c.h);
    Open();
    EXPECT_EQ(form_->Preview().Width(), c.pw) << c.w;
    EXPECT_EQ(form_->Preview().Height(), c.ph) << c.w;
  }
}

// The preview is the reduced copy blended with the controls' values; the picture itself waits.
TEST_F(BlendFormTest, EveryControlRedrawsThePreviewOnly) {
  const TDIB original = output_;
  Open();
  // The expected preview is the picture stretched to the preview size and then blended with the
  // form's current blender values.
  TDIB reduced;
  reduced.SetSize(form_->Preview().Width(), form_->Preview().Height(), 24);
  StretchCopy(output_, reduced, 0, 0, reduced.Width(), reduced.Height());
  auto expected = [&] {
    TDIB blended = reduced;
    form_->Blender().Blend(reduced, blended);
    return blended;
  };
  EXPECT_EQ(form_->Preview(), expected());
  Bar("HorBar")->setValue(10);
  // A slider change reaches the blender at once, without Apply.
  EXPECT_EQ(form_->Blender().HorCoord, 10);
  EXPECT_EQ(form_->Preview(), expected());
  Child<TRadioGroup>(form_.get(), "Mode")->Item(0)->click();
  Child<QCheckBox>(form_.get(), "InverseBox")->click();
  EXPECT_EQ(form_->Blender().Effect, 0);
  EXPECT_TRUE(form_->Blender().Inverse);
  EXPECT_EQ(form_->Preview(), expected());
  EXPECT_EQ(output_, original);
  // Until Apply, the picture and the settings file stay untouched.
  EXPECT_FALSE(settings_->SectionExists("Blending"));
}

TEST_F(BlendFormTest, ApplyBlendsThePictureAndStoresTheValues) {
  // Large enough that the rows go over several threads and the window's thread takes part long
  // enough to report progress (how far it gets depends on how busy the machine is).
  output_ = Picture(2400, 1800);
  Open();
  Bar("Parametr")->setValue(100);
  Bar("VertBar")->setValue(30);
  // The expected result is computed with the same blender values before Apply is clicked.
  TDIB expected = output_;
  form_->Blender().Blend(output_, expected);
  Child<QPushButton>(form_.get(), "ApplyButton")->click();
  EXPECT_EQ(form_->result(), QDialog::Accepted);
  EXPECT_EQ(output_, expected);
  // Apply reports exactly one status text.
  EXPECT_EQ(window_.status, std::vector<std::string>{"Applying blending..."});
  EXPECT_GT(window_.maxProgress, 0);
  EXPECT_EQ(settings_->ReadInteger("Blending", "Volume", 0), 100);
  EXPECT_EQ(settings_->ReadInteger("Blending", "VertCoord", 0), 30);
  EXPECT_EQ(settings_->ReadInteger("Blending", "Effect", 0), 5);
  EXPECT_EQ(settings_->ReadInteger("Blending", "Color", 0), 8388608);
  // A fresh read from the disk shows that the values were written to the file, including HorCoord,
  // which was left at its default of 50.
  const TIniFile reread(Path("Dotweave.cfg"));  // it reached the file
  EXPECT_EQ(reread.ReadInteger("Blending", "HorCoord", 0), 50);
}

TEST_F(BlendFormTest, EnterAndCancelLeaveEverything) {
  const TDIB original = output_;
  Open();
  form_->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  Bar("Parametr")->setValue(90);
  // The window is activated so the key press reaches the dialog.
  form_->activateWindow();
  Child<QWidget>(form_.get(), "InverseBox")->setFocus();
  // Enter on the focused checkbox rejects the dialog instead of applying it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(form_->result(), QDialog::Rejected);
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(output_, original);
  EXPECT_FALSE(settings_->SectionExists("Blending"));
}

TEST_F(BlendFormTest, ColourChooserStartsBlackAndColoursTheBox) {
  Open();
  QColor start;
  // Set up before the click, since the colour dialog blocks until it is accepted.
  ActOnModal("QColorDialog", [&](QWidget* modal) {
    auto* chooser = qobject_cast<QColorDialog*>(modal);
    start = chooser->currentColor();
    chooser->setCurrentColor(QColor(255, 128, 0));
    chooser->accept();
  });
  Child<QPushButton>(form_.get(), "ColorButton")->click();
  // The chooser opens at black, not at the blender's current colour.
  EXPECT_EQ(start, QColor(0, 0, 0));
  EXPECT_EQ(form_->Blender().Color, MakeColor(255, 128, 0));
  EXPECT_EQ(Child<QWidget>(form_.get(), "ColorShape")->palette().color(QPalette::Window),
            QColor(255, 128, 0));
}

}  // namespace
