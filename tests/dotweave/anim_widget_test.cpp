/*
 * Widget tests of TAnimForm, the dialog over a TMainForm that loads an animated mask (a numbered
 * bitmap sequence or a video), previews it, and renders every frame through the main window's
 * engine into a video file. Open builds the main window on the temporary program folder and then
 * the dialog over it. TearDown destroys them in the reverse order, because the dialog is given the
 * main window by reference. Message boxes and the dialog's own modal run are answered through
 * WhenModal, which must be set up before the call that opens the window. Frames come from
 * Sequence, whose masks move right by two pixels per frame.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../shared/ui/qt_test_app.h"
#include "../support/temp_dir.h"
#include "dotweave/anim.h"
#include "dotweave/main_form.h"
#include "shared/ui/preview_box.h"
#include "platform/bmp.h"
#include "platform/bmp_sequence.h"
#include "platform/ini_file.h"

namespace {

// Runs `act` on the next modal window of the class (a message box unless told), bounded.
void WhenModal(std::function<void(QWidget*)> act, const char* className = "QMessageBox") {
  // Must be called before the step that opens the window, since a modal window blocks until act
  // closes it.
  ActOnModal(QString::fromLatin1(className), std::move(act));
}

// An 8-bit grey mask with a 220 rectangle in rows h/4 up to 3h/4 and columns 2*frame up to 2*frame
// + w/3. For 64x48 and frame 0 that is rows 12 to 35 and columns 0 to 20.
TDIB Mask(int frame, int w = 64, int h = 48) {
  TDIB d;
  d.SetColorTable(GreyRamp());
  d.SetSize(w, h, 8);
  for (int y = h / 4; y < 3 * h / 4; ++y)
    for (int x = 2 * frame; x < 2 * frame + w / 3; ++x) d.ScanLine(y)[x] = 220;
  return d;
}

// The dialog over a main window on a fresh program folder, set for random dots.
class AnimFormTest : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    // Makes sure a Qt application exists before any widget is made.
    TestApp();
  }
  void TearDown() override {
    // The dialog goes first, because it holds the main window by reference.
    dialog_.reset();
    form_.reset();
    TTempDirTest::TearDown();
  }
  // Random dots need no texture file, and CustomRez makes the stereogram side x side. These are
  // set before the dialog reads them.
  TAnimForm& Open(int side = 80) {
    form_ = std::make_unique<TMainForm>(QString::fromStdString(dir_.string()));
    TStereoParams& p = form_->Engine().Params;
    p.Randm = true, p.CustomRez = true, p.PWidth = side, p.PHeight = side;
    dialog_ = std::make_unique<TAnimForm>(*form_);
    return *dialog_;
  }
  // Writes frames 0 to frames-1 under the names SequenceFileName gives for "shot". It returns the
  // first name, which has to match the index-0 name.
  std::string Sequence(int frames) {
    for (int i = 0; i < frames; ++i) WriteBmp(Mask(i), SequenceFileName(Path("shot"), i));
    return Path("shot0000.bmp");
  }
  // Looks a dialog control up by its object name and records a failure when it is not found.
  template <class T>
  T* Find(const char* name) const {
    T* found = dialog_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // Returns -1 when the file cannot be opened, so an unreadable file is told apart from one with 0
  // frames.
  int FramesIn(const std::string& path) {
    TVideoWriter reader;
    return reader.OpenInput(path) ? static_cast<int>(reader.InputLength()) : -1;
  }

  std::unique_ptr<TMainForm> form_;
  std::unique_ptr<TAnimForm> dialog_;
};

TEST_F(AnimFormTest, CreatedIdleWithTheStoredSettings) {
  // The config is written before Open so the dialog reads it on creation; the stored 500 is
  // outside the rate control's range.
  std::ofstream(Path("Dotweave.cfg")) << "[Video]\nFrameRate=500\nUseBlending=1\n";
  TAnimForm& dialog = Open();
  EXPECT_EQ(dialog.windowTitle(), "Import of Animated Mask");
  EXPECT_EQ(Find<QSpinBox>("RateEdit")->value(), 100);  // held in the control's range
  EXPECT_TRUE(Find<QCheckBox>("BlendingBox")->isChecked());
  EXPECT_FALSE(Find<QPushButton>("RenderButton")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("CancelButton")->isEnabled());
  EXPECT_EQ(Find<QLabel>("InfoLabel")->text(), "Depth mask is not loaded");
  // With no fccHandler stored, the codec is shown as uncompressed.
  EXPECT_EQ(Find<QLabel>("CodecLabel")->text(), "UNCOMPRESSED");
  EXPECT_EQ(Find<QLabel>("LengthLabel")->text(), "AVI file length:     0.00 s");
  EXPECT_EQ(Find<QLabel>("StatusLabel")->text(), "");
}

// The main window's last mask is not shown beside "Depth mask is not loaded".
TEST_F(AnimFormTest, OpensWithAnEmptyPreview) {
  form_ = std::make_unique<TMainForm>(QString::fromStdString(dir_.string()));
  // The main window's last mask is set before the dialog is created.
  form_->Engine().MaskImage = Mask(0);
  dialog_ = std::make_unique<TAnimForm>(*form_);
  const TDIB& view = Find<TDXPaintBox>("PreviewBox")->DIB();
  for (int y = 0; y < view.Height(); ++y)
    for (int x = 0; x < view.Width(); ++x) ASSERT_EQ(view.PixelColor(x, y), 0) << x << "," << y;
}

TEST_F(AnimFormTest, LoadingASequenceShowsItAndRendersTheFirstFrame) {
  TAnimForm& dialog = Open();
  // At rate 2, the 5 frames loaded later give 5 / 2 = 2.50 s.
  Find<QSpinBox>("RateEdit")->setValue(2);
  dialog.LoadInput(QString::fromStdString(Sequence(5)));
  EXPECT_EQ(dialog.Input().FrameCount, 5);
  EXPECT_EQ(Find<QLabel>("InfoLabel")->text(), "Bitmap file 'shot0000.bmp',\n64 x 48, 5 frames");
  WriteBmp(Mask(0), Path("one0000.bmp"));
  dialog.LoadInput(QString::fromStdString(Path("one0000.bmp")));
  // A single frame is counted as "1 frame", not "1 frames".
  EXPECT_EQ(Find<QLabel>("InfoLabel")->text(), "Bitmap file 'one0000.bmp',\n64 x 48, 1 frame");
  dialog.LoadInput(QString::fromStdString(Sequence(5)));
  EXPECT_EQ(Find<QLabel>("LengthLabel")->text(), "AVI file length:     2.50 s");
  EXPECT_TRUE(Find<QPushButton>("RenderButton")->isEnabled());
  // The first frame is rendered at once, at the 80-pixel side set by Open.
  EXPECT_EQ(form_->Engine().OutputImage.Width(), 80);  // the main window shows the stereogram
  // 64 x 48 in 143 x 111: 143 x 107 at (0, 2) on black.
  const TDIB& view = Find<TDXPaintBox>("PreviewBox")->DIB();
  // Rows 1 and 109 lie in the black bands; the 107-row picture covers rows 2 to 108.
  EXPECT_EQ(view.PixelColor(70, 1), 0);
  EXPECT_EQ(view.PixelColor(70, 109), 0);
  // Column 20, row 55 maps to about mask column 9, row 24, inside frame 0's rectangle. Column 120
  // maps to about mask column 54, outside it.
  EXPECT_EQ(view.PixelColor(20, 55), MakeColor(220, 220, 220));
  EXPECT_EQ(view.PixelColor(120, 55), 0);
}

// The status and the information label name the type written and read; AVI keeps its texts.
TEST_F(AnimFormTest, TextsNameTheVideoType) {
  const struct {
    const char* file;
    const char* type;
  } cases[] = {{"out.avi", "AVI"}, {"out.mp4", "MP4"}, {"out.gif", "GIF"}, {"out.mkv", "MKV"}};
  TAnimForm& dialog = Open();
  const std::string sequence = Sequence(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString type = QString::fromLatin1(c.type);
    // The sequence is loaded again each round, because the load below replaces the input with the
    // video just written.
    dialog.LoadInput(QString::fromStdString(sequence));
    dialog.RenderTo(QString::fromStdString(Path(c.file)));
    EXPECT_EQ(Find<QLabel>("StatusLabel")->text(), type + " file was rendered successfully.");
    dialog.LoadInput(QString::fromStdString(Path(c.file)));
    const QString info = Find<QLabel>("InfoLabel")->text();
    EXPECT_TRUE(info.startsWith(type + " file '" + c.file + "',\n")) << info.toStdString();
    EXPECT_TRUE(info.endsWith(", 3 frames")) << info.toStdString();
  }
}

TEST_F(AnimFormTest, RenderWritesEveryFrameAndKeepsTheInput) {
  TAnimForm& dialog = Open();
  dialog.LoadInput(QString::fromStdString(Sequence(4)));
  dialog.RenderTo(QString::fromStdString(Path("out.avi")));
  EXPECT_EQ(Find<QLabel>("StatusLabel")->text(), "AVI file was rendered successfully.");
  EXPECT_EQ(FramesIn(Path("out.avi")), 4);
  // After the run, the engine's mask is the last frame read, index 3 of 4.
  EXPECT_EQ(form_->Engine().Params.MaskFileName, SequenceFileName(Path("shot"), 3));
  EXPECT_TRUE(Find<QPushButton>("RenderButton")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("CancelButton")->isEnabled());
  EXPECT_TRUE(Find<QWidget>("Panel")->isEnabled());
  // Done is shown as done, not as 0 %.
  auto* progress = Find<QProgressBar>("ProgressBar");
  EXPECT_EQ(progress->value(), progress->maximum());
  EXPECT_EQ(progress->text(), "100%");
  // The same input again, at another rate.
  Find<QSpinBox>("RateEdit")->setValue(5);
  dialog.RenderTo(QString::fromStdString(Path("again.avi")));
  EXPECT_EQ(FramesIn(Path("again.avi")), 4);
}

// Frames gone after the load: the dialog says so instead of reporting a 0-frame success.
TEST_F(AnimFormTest, RunWithoutFramesIsReportedAsFailed) {
  TAnimForm& dialog = Open();
  dialog.LoadInput(QString::fromStdString(Sequence(2)));
  // Removing the first frame after the load leaves the dialog with a stale count of 2 and no
  // readable frame.
  std::filesystem::remove(Path("shot0000.bmp"));
  dialog.RenderTo(QString::fromStdString(Path("out.avi")));
  EXPECT_EQ(Find<QLabel>("StatusLabel")->text(),
            "The input holds no frame: no AVI file was written.");
  EXPECT_FALSE(std::filesystem::exists(Path("out.avi")));
}

// Cancel while frames are rendered: the run stops after the frame in hand, the file holds the
// frames written.
TEST_F(AnimFormTest, CancelStopsTheRun) {
  // A 200x200 stereogram, with 30 frames to render.
  TAnimForm& dialog = Open(200);
  dialog.LoadInput(QString::fromStdString(Sequence(30)));
  bool sawRunning = false;
  auto* progress = Find<QProgressBar>("ProgressBar");
  // When the progress reaches 3, this records that the run is under way with the panel disabled,
  // then presses Cancel; the file ends up with 4 frames.
  QObject::connect(progress, &QProgressBar::valueChanged, &dialog, [&](int value) {
    if (value != 3) return;
    sawRunning = dialog.Running() && !Find<QWidget>("Panel")->isEnabled();
    Find<QPushButton>("CancelButton")->click();
  });
  dialog.RenderTo(QString::fromStdString(Path("out.avi")));
  EXPECT_TRUE(sawRunning);
  EXPECT_EQ(Find<QLabel>("StatusLabel")->text(), "Rendering was canceled by user.");
  EXPECT_EQ(FramesIn(Path("out.avi")), 4);
  // After a cancel the progress goes back to 0 and the engine's cancel flag is cleared, so the
  // next run is not stopped at once.
  EXPECT_EQ(progress->value(), 0) << "a stopped run is not shown as done";
  EXPECT_FALSE(form_->Engine().CancelRequested);
  EXPECT_TRUE(Find<QPushButton>("RenderButton")->isEnabled());
}

// A cancelled run keeps its frames, but never in place of the user's earlier file of that name:
// they go to the first free name beside it, and the status says which.
TEST_F(AnimFormTest, ACancelledRunNeverReplacesAnEarlierFile) {
  TAnimForm& dialog = Open(200);
  dialog.LoadInput(QString::fromStdString(Sequence(30)));
  auto* progress = Find<QProgressBar>("ProgressBar");
  // This connection stays in place for every case, so each run is cancelled at progress 2 and
  // keeps 3 frames.
  QObject::connect(progress, &QProgressBar::valueChanged, &dialog, [&](int value) {
    if (value == 2) Find<QPushButton>("CancelButton")->click();
  });
  const struct {
    const char* what;
    std::vector<std::string> earlier;
    std::string savedAs;  // empty: the chosen name
  } cases[] = {
      {"no earlier file", {}, ""},
      {"an earlier file", {"out.avi"}, "out_2.avi"},
      {"two earlier files", {"out.avi", "out_2.avi"}, "out_3.avi"},
  };
  for (const auto& c : cases) {
    // Placeholder files holding "earlier" must come through each run unchanged.
    for (const std::string& name : c.earlier) std::ofstream(Path(name)) << "earlier";
    dialog.RenderTo(QString::fromStdString(Path("out.avi")));
    const std::string kept = Path(c.savedAs.empty() ? "out.avi" : c.savedAs);
    EXPECT_EQ(FramesIn(kept), 3) << c.what;
    for (const std::string& name : c.earlier) {
      std::ifstream in(Path(name));
      std::string text;
      std::getline(in, text);
      EXPECT_EQ(text, "earlier") << c.what << ": " << name;
    }
    const QString status = Find<QLabel>("StatusLabel")->text();
    EXPECT_TRUE(status.startsWith("Rendering was canceled by user.")) << status.toStdString();
    // The status names the kept file only when it differs from the chosen name.
    EXPECT_EQ(status.contains(QString::fromStdString(kept)), !c.savedAs.empty())
        << status.toStdString();
    // All three names are removed so that each case starts from an empty folder.
    for (const std::string& name : {"out.avi", "out_2.avi", "out_3.avi"})
      std::filesystem::remove(Path(name));
  }
}

TEST_F(AnimFormTest, LoadErrorsAreShownAndKeepOrDropTheInput) {
  TAnimForm& dialog = Open();
  // A valid two-frame input is loaded first, so the test can see which errors keep it.
  dialog.LoadInput(QString::fromStdString(Sequence(2)));
  WriteBmp(Mask(0), Path("single.bmp"));
  QString shown;
  // Takes the message box's text and accepts the box so the modal loop ends.
  auto read = [&](QWidget* modal) {
    shown = qobject_cast<QMessageBox*>(modal)->text();
    qobject_cast<QMessageBox*>(modal)->accept();
  };
  WhenModal(read);
  // A name not ending in 0000 is refused and the loaded sequence is kept.
  dialog.LoadInput(QString::fromStdString(Path("single.bmp")));
  EXPECT_EQ(shown, "First bitmap in sequence must be named like: \"NAME0000.bmp\"");
  EXPECT_EQ(dialog.Input().FrameCount, 2);
  EXPECT_TRUE(Find<QPushButton>("RenderButton")->isEnabled());
  WhenModal(read);
  // A missing video is reported with its path and also leaves the sequence in place.
  dialog.LoadInput(QString::fromStdString(Path("broken.avi")));
  EXPECT_TRUE(shown.endsWith("broken.avi: file not found")) << shown.toStdString();
  EXPECT_EQ(dialog.Input().Kind, TAnimInputKind::BmpSequence);
  WhenModal(read);
  // An unsupported extension drops the input to None, even though the file does not exist, and
  // disables Render.
  dialog.LoadInput(QString::fromStdString(Path("mask.png")));
  EXPECT_EQ(shown, "Unsupported file type");
  EXPECT_EQ(dialog.Input().Kind, TAnimInputKind::None);
  EXPECT_FALSE(Find<QPushButton>("RenderButton")->isEnabled());
}

TEST_F(AnimFormTest, SettingsAreSavedWhenTheDialogCloses) {
  TAnimForm& dialog = Open();
  Find<QSpinBox>("RateEdit")->setValue(12);
  Find<QCheckBox>("BlendingBox")->setChecked(true);
  dialog.LoadInput(QString::fromStdString(Sequence(2)));
  dialog.RenderTo(QString::fromStdString(Path("out.avi")));
  // Destroying the dialog is what writes its settings into the main window's settings.
  dialog_.reset();
  const TIniFile& ini = form_->Settings();
  EXPECT_EQ(ini.ReadInteger("Video", "FrameRate", 0), 12);
  EXPECT_TRUE(ini.ReadBool("Video", "UseBlending", false));
  EXPECT_EQ(ini.ReadInteger("Video", "fccHandler", -1), 0);
  // Blending is only switched on; no Blending section is written.
  EXPECT_FALSE(ini.SectionExists("Blending"));
  EXPECT_TRUE(std::filesystem::exists(Path("comprd1.dat")));
}

// The main window's command opens the dialog; while it is open the main window knows it.
TEST_F(AnimFormTest, MainWindowOpensTheDialog) {
  form_ = std::make_unique<TMainForm>(QString::fromStdString(dir_.string()));
  bool knewIt = false;
  // The dialog runs modally, so the check runs inside its loop and closes it with ExitButton.
  WhenModal(
      [&](QWidget* modal) {
        knewIt = form_->AnimationDialogOpen();
        EXPECT_EQ(modal->objectName(), "AnimForm");
        modal->findChild<QPushButton*>("ExitButton")->click();
      },
      "TAnimForm");
  // Returns only after ExitButton has closed the modal dialog; by then the main window no longer
  // reports it as open.
  form_->BitmapSequencer1Click();
  EXPECT_TRUE(knewIt);
  EXPECT_FALSE(form_->AnimationDialogOpen());
}

}  // namespace
