// Stereo pairs and anaglyphs in the window: chosen from "&Output" or the options dialog, rendered,
// shown, saved and written per frame by the animation import, as the engine makes them.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "../cli/cli_test_support.h"
#include "../shared/ui/qt_test_app.h"
#include "../support/temp_dir.h"
#include "dotweave/anim.h"
#include "dotweave/live_preview.h"
#include "dotweave/main_form.h"
#include "engine/pairs/pair_output.h"
#include "engine/pipeline/pipeline.h"
#include "platform/bmp.h"
#include "platform/bmp_sequence.h"
#include "platform/ini_file.h"
#include "platform/picture_file.h"
#include "shared/ui/preview_box.h"

namespace {

namespace fs = std::filesystem;
using cli_test::SamePixels;

// A near square on a far ground, moved by `shift` pixels.
TDIB SquareMask(int shift = 0, int w = 64, int h = 48) {
  TDIB d;
  d.SetColorTable(GreyRamp());
  d.SetSize(w, h, 8);
  for (int y = h / 4; y < 3 * h / 4; ++y)
    for (int x = w / 3 + shift; x < 2 * w / 3 + shift; ++x) d.ScanLine(y)[x] = 230;
  return d;
}

// What the engine's own steps make of the mask and the picture files at these settings: the two
// views, then the layout (or the anaglyph through the layout's matrices).
TDIB EnginePair(const TDIB& mask, const TDIB& picture, const TStereoParams& p, TPairLayout layout) {
  const TViewSource source =
      MakeViewSource(mask, TMaskDepth::kGrey8, picture, p.PWidth, p.PHeight, 100);
  const TStereoViews views = SynthesizePair(source, PairViewParams(p));
  if (layout == TPairLayout::kAnaglyph)
    return Anaglyph(views.Left, views.Right, LeastSquaresAnaglyph());
  if (layout == TPairLayout::kAnaglyphPlain)
    return Anaglyph(views.Left, views.Right, PlainAnaglyph());
  return ComposePair(views, layout);
}

class PairOutputTest : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    TestApp();
    mask_ = Path("square.bmp");
    picture_ = Path("waves_texture.bmp");
    WriteBmp(SquareMask(), mask_);
    fs::copy_file(std::string(DW_SOURCE_DIR) + "/assets/samples/waves_texture.bmp", picture_);
  }
  void TearDown() override {
    form_.reset();
    TTempDirTest::TearDown();
  }
  TMainForm& OpenShown(const std::string& cfg = "[Options]\nShowWizard=0\n") {
    std::ofstream(Path("Dotweave.cfg")) << cfg;
    form_ = std::make_unique<TMainForm>(QString::fromStdString(dir_.string()));
    form_->WizardOnFirstActivation = false;
    form_->setGeometry(60, 50, 700, 560);
    form_->show();
    form_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    TStereoParams& p = form_->Engine().Params;
    p.CustomRez = true, p.PWidth = 160, p.PHeight = 120;
    p.MaskFileName = mask_;
    p.FonFileName = picture_;
    form_->UpdateCommands();
    return *form_;
  }
  template <class T>
  T* Find(QObject* parent, const char* name) const {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  TDIB Expected(TPairLayout layout) const {
    TDIB mask;
    LoadMaskImage(mask, mask_);
    return EnginePair(mask, LoadScenePicture(picture_), form_->Engine().Params, layout);
  }
  std::string StoredValue(const char* key) const {
    return TIniFile(Path("Dotweave.cfg")).ReadString("Options", key, "(none)");
  }

  std::unique_ptr<TMainForm> form_;
  std::string mask_, picture_;
};

// Each entry of View > Output writes its setting, is the one checked, renders at once, and the
// window shows and saves the layout as the engine makes it.
TEST_F(PairOutputTest, MenuChoiceRendersShowsAndSavesTheLayout) {
  TMainForm& form = OpenShown();
  QMenu* output = Find<QMenu>(&form, "Output1");
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(Find<QMenu>(&form, "View1")->actions().contains(output->menuAction()));
  EXPECT_TRUE(Find<QAction>(&form, "OutputStereogram1")->isChecked());  // the default
  const struct {
    const char* action;
    const char* layout;
    TPairLayout expected;
    int widthFactor, heightFactor;
  } cases[] = {
      {"OutputCross1", "cross", TPairLayout::kCross, 2, 1},
      {"OutputParallel1", "parallel", TPairLayout::kParallel, 2, 1},
      {"OutputOverUnder1", "over-under", TPairLayout::kOverUnder, 1, 2},
      {"OutputAnaglyph1", "anaglyph", TPairLayout::kAnaglyph, 1, 1},
      {"OutputAnaglyphPlain1", "anaglyph-plain", TPairLayout::kAnaglyphPlain, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    QAction* action = Find<QAction>(&form, c.action);
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_TRUE(action->isChecked());
    const TStereoParams& p = form.Engine().Params;
    EXPECT_EQ(p.OutputKind, kOutputPair);
    EXPECT_EQ(p.PairLayout, c.layout);
    const TDIB& out = form.Engine().OutputImage;
    ASSERT_EQ(out.Width(), 160 * c.widthFactor);
    ASSERT_EQ(out.Height(), 120 * c.heightFactor);
    EXPECT_TRUE(SamePixels(out, Expected(c.expected)));
    const TDIB& shown = Find<TDXPaintBox>(&form, "DXPaintBox1")->DIB();
    EXPECT_EQ(shown.Width(), out.Width());  // fits the preview area unshrunk
    EXPECT_EQ(shown.BitCount(), 24);
    const std::string saved = Path(std::string(c.layout) + ".png");
    ASSERT_TRUE(form.SaveImage(QString::fromStdString(saved), 3));
    EXPECT_TRUE(SamePixels(ReadPicture(saved), out));
  }
  // Back to the stereogram, which keeps the last layout for the next pair.
  Find<QAction>(&form, "OutputStereogram1")->trigger();
  EXPECT_EQ(form.Engine().OutputImage.Width(), 160);
  form.close();
  EXPECT_EQ(StoredValue("OutputKind"), "0");
  EXPECT_EQ(StoredValue("PairLayout"), "anaglyph-plain");
}

// A pair in an 8-bit stereogram setting is still a 24-bit picture, shown and saved so.
TEST_F(PairOutputTest, EightBitSettingStillGivesTheTrueColourPair) {
  TMainForm& form = OpenShown();
  form.Engine().Params.BitRate = 8;
  Find<QAction>(&form, "OutputCross1")->trigger();
  const TDIB& out = form.Engine().OutputImage;
  ASSERT_EQ(out.BitCount(), 24);
  EXPECT_TRUE(SamePixels(out, Expected(TPairLayout::kCross)));
  EXPECT_EQ(Find<TDXPaintBox>(&form, "DXPaintBox1")->DIB().BitCount(), 24);
  ASSERT_TRUE(form.SaveImage(QString::fromStdString(Path("pair.bmp")), 1));
  EXPECT_TRUE(SamePixels(ReadBmp(Path("pair.bmp")), out));
}

// The options dialog: the list and the strength are written on Apply and the menu follows; the
// strength changes the views as the engine's rule says.
TEST_F(PairOutputTest, OptionsDialogWritesTheOutputAndTheStrength) {
  TMainForm& form = OpenShown();
  ActOnModal(QStringLiteral("OpsForm"), [this](QWidget* dialog) {
    auto* box = Find<QComboBox>(dialog, "OutputBox");
    auto* strength = Find<QSpinBox>(dialog, "PairStrengthEdit");
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_FALSE(strength->isEnabled());  // only a pair has a strength
    box->setCurrentIndex(2);              // parallel
    EXPECT_TRUE(strength->isEnabled());
    strength->setValue(6);
    Find<QPushButton>(dialog, "CloseButton")->click();
  });
  form.Options1Click();
  const TStereoParams& p = form.Engine().Params;
  EXPECT_EQ(p.OutputKind, kOutputPair);
  EXPECT_EQ(p.PairLayout, "parallel");
  EXPECT_EQ(p.PairStrength, 6);
  EXPECT_TRUE(Find<QAction>(&form, "OutputParallel1")->isChecked());
  EXPECT_EQ(form.Engine().OutputImage.Width(), 2 * p.PWidth);  // the dialog's least width
  EXPECT_TRUE(SamePixels(form.Engine().OutputImage, Expected(TPairLayout::kParallel)));
  // Cancel keeps everything; the dialog opens on what is stored.
  ActOnModal(QStringLiteral("OpsForm"), [this](QWidget* dialog) {
    EXPECT_EQ(Find<QComboBox>(dialog, "OutputBox")->currentIndex(), 2);
    EXPECT_EQ(Find<QSpinBox>(dialog, "PairStrengthEdit")->value(), 6);
    Find<QComboBox>(dialog, "OutputBox")->setCurrentIndex(0);
    Find<QPushButton>(dialog, "CancelButton")->click();
  });
  form.Options1Click();
  EXPECT_EQ(form.Engine().Params.OutputKind, kOutputPair);
  form.close();
  EXPECT_EQ(StoredValue("OutputKind"), "1");
  EXPECT_EQ(StoredValue("PairLayout"), "parallel");
  EXPECT_EQ(StoredValue("PairStrength"), "6");
}

// A pair needs the picture even with random dots on: without it Render says so, and the
// window keeps what it showed; nothing is saved of a pair that was not made.
TEST_F(PairOutputTest, MissingPictureIsReportedAndChangesNothing) {
  TMainForm& form = OpenShown("[Options]\nShowWizard=0\nOutputKind=1\nPairLayout=anaglyph\n");
  EXPECT_TRUE(Find<QAction>(&form, "OutputAnaglyph1")->isChecked());
  TStereoParams& p = form.Engine().Params;
  p.Randm = true;
  p.FonFileName = Path("gone.png");
  form.UpdateCommands();
  EXPECT_TRUE(Find<QMenu>(&form, "Texture1")->menuAction()->isEnabled());  // where it is chosen
  EXPECT_FALSE(Find<QToolButton>(&form, "SpRun")->isEnabled());
  const TDIB before = form.Engine().OutputImage;  // the start-up picture
  QString text;
  ActOnModal(QStringLiteral("QMessageBox"), [&text](QWidget* box) {
    text = static_cast<QMessageBox*>(box)->text();
    static_cast<QMessageBox*>(box)->accept();
  });
  form.SpRunClick();
  EXPECT_TRUE(text.contains(QStringLiteral("needs a picture of the scene"))) << text.toStdString();
  EXPECT_TRUE(SamePixels(form.Engine().OutputImage, before));
  EXPECT_FALSE(form.Engine().RenderInProgress);
  EXPECT_TRUE(Find<QAction>(&form, "Render1")->isEnabled());  // not left locked
}

// With a pair on show a depth key previews the pair of the new depth, never a stereogram, and
// the real render that follows makes that pair.
TEST_F(PairOutputTest, DepthKeyRendersThePairAgainWithoutAStereogramPreview) {
  TMainForm& form = OpenShown("[Options]\nShowWizard=0\nOutputKind=1\nPairLayout=parallel\n");
  form.SpRunClick();
  const TDIB pair = form.Engine().OutputImage;
  const TDIB& shown = Find<TDXPaintBox>(&form, "DXPaintBox1")->DIB();
  const int depth = form.Engine().Params.DDepth;
  int previews = 0, wrong = 0;
  QObject::connect(&form.LivePreview(), &TLivePreview::Shown, [&] {
    ++previews;
    if (!SamePixels(shown, Expected(TPairLayout::kParallel))) ++wrong;
  });
  form.StepSettingClick(TStepSetting::Depth, 1);
  EXPECT_EQ(form.Engine().Params.DDepth, depth - 1);
  EXPECT_TRUE(SamePixels(shown, pair));  // until the preview of the new depth comes
  QTRY_VERIFY_WITH_TIMEOUT(!SamePixels(form.Engine().OutputImage, pair), 20000);
  EXPECT_TRUE(SamePixels(form.Engine().OutputImage, Expected(TPairLayout::kParallel)));
  EXPECT_TRUE(SamePixels(shown, form.Engine().OutputImage));
  EXPECT_EQ(wrong, 0) << previews << " previews";
}

// Choosing a pair in the options shows that pair live, and its strength changes it; what Apply
// then renders is the last picture shown. Without a picture of the scene the last picture stays
// and the status line says what the pair needs.
TEST_F(PairOutputTest, OptionsDialogShowsThePairLive) {
  TMainForm& form = OpenShown();
  const TDIB& shown = Find<TDXPaintBox>(&form, "DXPaintBox1")->DIB();
  std::vector<TDIB> previews;
  QObject::connect(&form.LivePreview(), &TLivePreview::Shown, [&] { previews.push_back(shown); });
  ActOnModal(QStringLiteral("OpsForm"), [&](QWidget* dialog) {
    Find<QComboBox>(dialog, "OutputBox")->setCurrentIndex(2);  // parallel
    EXPECT_TRUE(QTest::qWaitFor([&] { return !previews.empty(); }, 20000));
    const std::size_t first = previews.size();
    Find<QSpinBox>(dialog, "PairStrengthEdit")->setValue(9);
    EXPECT_TRUE(QTest::qWaitFor([&] { return previews.size() > first; }, 20000));
    Find<QPushButton>(dialog, "CloseButton")->click();
  });
  form.Options1Click();
  ASSERT_GE(previews.size(), 2u);
  const TDIB& pair = form.Engine().OutputImage;
  EXPECT_EQ(pair.Width(), 2 * form.Engine().Params.PWidth);
  EXPECT_TRUE(SamePixels(previews.back(), pair)) << "the live view was the pair Apply made";
  EXPECT_FALSE(SamePixels(previews.front(), previews.back())) << "the strength shows";
  EXPECT_EQ(previews.front().Width(), pair.Width()) << "the first preview is a pair too";

  form.Engine().Params.OutputKind = kOutputStereogram;
  form.SpRunClick();
  const TDIB stereogram = shown;
  form.Engine().Params.FonFileName = Path("gone.bmp");
  previews.clear();
  ActOnModal(QStringLiteral("OpsForm"), [&](QWidget* dialog) {
    Find<QComboBox>(dialog, "OutputBox")->setCurrentIndex(2);
    QTest::qWait(200);  // a preview, were one coming, would have had its time
    EXPECT_TRUE(previews.empty());
    EXPECT_TRUE(SamePixels(shown, stereogram));
    EXPECT_TRUE(
        Find<QLabel>(&*form_, "StatusPanel0")->text().contains("needs a picture of the scene"));
    Find<QPushButton>(dialog, "CancelButton")->click();
  });
  form.Options1Click();
  EXPECT_TRUE(SamePixels(shown, stereogram));
}

// Each frame of an animated mask becomes the pair of that frame and the same picture.
TEST_F(PairOutputTest, AnimationImportWritesAPairPerFrame) {
  TMainForm& form = OpenShown("[Options]\nShowWizard=0\nOutputKind=1\nPairLayout=cross\n");
  const int frames = 3;
  for (int i = 0; i < frames; ++i) WriteBmp(SquareMask(3 * i), SequenceFileName(Path("shot"), i));
  TAnimForm dialog(form);
  dialog.LoadInput(QString::fromStdString(Path("shot0000.bmp")));
  EXPECT_EQ(form.Engine().OutputImage.Width(), 320);  // the first frame's pair on show
  dialog.RenderTo(QString::fromStdString(Path("pairs.avi")));
  EXPECT_EQ(Find<QLabel>(&dialog, "StatusLabel")->text(), "AVI file was rendered successfully.");
  TVideoWriter reader;
  ASSERT_TRUE(reader.OpenInput(Path("pairs.avi")));
  ASSERT_EQ(reader.InputLength(), frames);
  const TDIB picture = LoadScenePicture(picture_);
  for (int i = 0; i < frames; ++i) {
    TDIB frame;
    ASSERT_TRUE(reader.ReadFrame(reader.InputStart() + i, frame)) << i;
    EXPECT_TRUE(SamePixels(
        frame, EnginePair(SquareMask(3 * i), picture, form.Engine().Params, TPairLayout::kCross)))
        << "frame " << i;
  }
  reader.CloseInput();
}

// The same dialog with the picture missing: the message, and no video.
TEST_F(PairOutputTest, AnimationWithoutPictureWritesNothing) {
  TMainForm& form = OpenShown("[Options]\nShowWizard=0\nOutputKind=1\n");
  form.Engine().Params.Randm = true;
  for (int i = 0; i < 2; ++i) WriteBmp(SquareMask(i), SequenceFileName(Path("shot"), i));
  TAnimForm dialog(form);
  dialog.LoadInput(QString::fromStdString(Path("shot0000.bmp")));  // the picture is still there
  form.Engine().Params.FonFileName = Path("gone.png");
  QString text;
  ActOnModal(QStringLiteral("QMessageBox"), [&text](QWidget* box) {
    text = static_cast<QMessageBox*>(box)->text();
    static_cast<QMessageBox*>(box)->accept();
  });
  dialog.RenderTo(QString::fromStdString(Path("pairs.avi")));
  EXPECT_TRUE(text.contains(QStringLiteral("needs a picture of the scene"))) << text.toStdString();
  EXPECT_FALSE(fs::exists(Path("pairs.avi")));
}

}  // namespace
