// "New text mask...": the dialog previews the mask and its stereogram while the user types, says
// what the engine refuses in a line of its own, and OK writes a new PNG into the masks folder that
// becomes the current mask, without ever replacing a file.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "../support/temp_dir.h"
#include "dialog_test_support.h"
#include "dotweave/main_form.h"
#include "dotweave/text_mask_form.h"
#include "platform/atomic_file.h"
#include "platform/picture_file.h"
#include "shared/ui/preview_box.h"

namespace {

namespace fs = std::filesystem;
using dialogtest::Child;

// Whether the preview's 8-bit mask holds the text's depth and the background's.
bool HasBothDepths(const TDIB& mask) {
  bool text = false, background = false;
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x) {
      const int v = mask.ScanLine(y)[x];
      text |= v == 255;
      background |= v == 0;
    }
  return text && background;
}

std::vector<std::uint8_t> Bytes(const TDIB& picture) {
  return {picture.Bits(), picture.Bits() + picture.Size()};
}

class TextMaskFormTest : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    TestApp();
    params_.Randm = true;
    params_.CustomRez = true;
    params_.PWidth = 320, params_.PHeight = 240, params_.Base = 60;
  }
  std::unique_ptr<TTextMaskForm> Open() {
    auto form =
        std::make_unique<TTextMaskForm>(params_, TRandom{}, Path("masks"), recorder_.Host());
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return form;
  }
  static const TDIB& Picture(QWidget* form, const char* box) {
    return Child<TDXPaintBox>(form, box)->DIB();
  }
  static QString Message(QWidget* form) { return Child<QLabel>(form, "MessageLabel")->text(); }

  TStereoParams params_;
  dialogtest::TRecordingHost recorder_;
};

TEST_F(TextMaskFormTest, PreviewShowsTheMaskOfATypedWordAndItsStereogramAndFollowsChanges) {
  auto form = Open();
  EXPECT_EQ(Child<QSpinBox>(form.get(), "WidthEdit")->value(), 320);  // the stereogram's size
  EXPECT_EQ(Child<QSpinBox>(form.get(), "HeightEdit")->value(), 240);
  EXPECT_EQ(Child<QComboBox>(form.get(), "FontBox")->currentText().toStdString(), kDefaultTextFont);
  QTest::keyClicks(Child<QPlainTextEdit>(form.get(), "TextEdit"), "HI");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return HasBothDepths(Picture(form.get(), "MaskPreview")); }, 20000));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !Picture(form.get(), "StereoPreview").Empty(); }, 20000));
  EXPECT_EQ(Message(form.get()), "");
  // Same aspect as the mask it stands for, a small picture all the same.
  const TDIB first = Picture(form.get(), "MaskPreview");
  EXPECT_EQ(first.Width() * 240, first.Height() * 320);
  const auto firstStereo = Bytes(Picture(form.get(), "StereoPreview"));

  Child<QSpinBox>(form.get(), "TextDepthEdit")->setValue(128);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !HasBothDepths(Picture(form.get(), "MaskPreview")); }, 20000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Bytes(Picture(form.get(), "StereoPreview")) != firstStereo; }, 20000));
}

// What the engine refuses, or makes differently than asked, is said in the dialog's own line
// while the user types; no box comes up.
TEST_F(TextMaskFormTest, EngineErrorsAndRemarksShowInTheMessageLine) {
  struct Case {
    const char* what;
    QString text, family;
    int fontSize;
    QString message;    // a part of the line
    bool previewShown;  // a picture stands beside it
  } cases[] = {
      {"empty", "  \n ", kDefaultTextFont, 0, "OK needs a text", false},
      {"too large", "WIDE", kDefaultTextFont, 2000, "the text needs", false},
      {"font replaced", "Hi", "No Such Family Here", 0,
       "The font No Such Family Here is not installed;", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto form = Open();
    Child<QComboBox>(form.get(), "FontBox")->setCurrentText(c.family);
    Child<QSpinBox>(form.get(), "FontSizeEdit")->setValue(c.fontSize);
    Child<QPlainTextEdit>(form.get(), "TextEdit")->setPlainText(c.text);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Message(form.get()).contains(c.message); }, 20000))
        << Message(form.get()).toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    if (c.previewShown) {
      ASSERT_TRUE(
          QTest::qWaitFor([&] { return !Picture(form.get(), "StereoPreview").Empty(); }, 20000));
      EXPECT_TRUE(Message(form.get()).contains(kDefaultTextFont)) << "names the font used";
    } else {
      EXPECT_TRUE(Picture(form.get(), "MaskPreview").Empty());
    }
  }
}

// Without a pattern the stereogram cannot be shown; the dialog says why rather than stay blank.
TEST_F(TextMaskFormTest, SaysWhyThereIsNoStereogramWithoutATexture) {
  params_.Randm = false;
  params_.FonFileName = Path("no texture.bmp");
  auto form = Open();
  Child<QPlainTextEdit>(form.get(), "TextEdit")->setPlainText("Hi");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Picture(form.get(), "MaskPreview").Empty(); }, 20000));
  EXPECT_TRUE(Message(form.get()).contains("No texture is chosen"))
      << Message(form.get()).toStdString();
  EXPECT_TRUE(Picture(form.get(), "StereoPreview").Empty());
}

// Enter in the text starts a new line, Esc there cancels, F1 opens the dialog's topic.
TEST_F(TextMaskFormTest, KeysInTheText) {
  auto form = Open();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  auto* text = Child<QPlainTextEdit>(form.get(), "TextEdit");
  text->setFocus();
  QTest::keyClicks(text, "ONE");
  QTest::keyClick(text, Qt::Key_Return);
  QTest::keyClicks(text, "TWO");
  EXPECT_EQ(form->Spec().Text, "ONE\nTWO");
  EXPECT_TRUE(form->isVisible());
  QTest::keyClick(text, Qt::Key_F1);
  EXPECT_EQ(recorder_.helpTopics, QStringList{"text_mask.htm"});
  QTest::keyClick(text, Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_FALSE(fs::exists(Path("masks")));
}

// The controls become the engine's input; the edge counts only where there is a slope.
TEST_F(TextMaskFormTest, ControlsMakeTheEnginesInput) {
  auto form = Open();
  Child<QPlainTextEdit>(form.get(), "TextEdit")->setPlainText("A\nB");
  Child<QSpinBox>(form.get(), "FontSizeEdit")->setValue(40);
  Child<QSpinBox>(form.get(), "BackDepthEdit")->setValue(20);
  Child<QSpinBox>(form.get(), "EdgeEdit")->setValue(5);
  Child<QAbstractButton>(form.get(), "BoldBox")->click();
  Child<QAbstractButton>(form.get(), "AlignGroup_2")->click();
  TTextMaskSpec spec = form->Spec();
  EXPECT_EQ(spec.Text, "A\nB");
  EXPECT_EQ(spec.FontSize, 40);
  EXPECT_EQ(spec.BackgroundDepth, 20);
  EXPECT_TRUE(spec.Bold);
  EXPECT_FALSE(spec.Italic);
  EXPECT_EQ(spec.Align, TTextAlign::Right);
  EXPECT_EQ(spec.Profile, TEdgeProfile::Flat);
  EXPECT_EQ(spec.Edge, 0);
  EXPECT_FALSE(Child<QSpinBox>(form.get(), "EdgeEdit")->isEnabled());
  Child<QAbstractButton>(form.get(), "ProfileGroup_2")->click();
  spec = form->Spec();
  EXPECT_EQ(spec.Profile, TEdgeProfile::Round);
  EXPECT_EQ(spec.Edge, 5);
  EXPECT_TRUE(Child<QSpinBox>(form.get(), "EdgeEdit")->isEnabled());
}

// OK stays off while there is nothing to draw, and the dialog says why from the start.
TEST_F(TextMaskFormTest, EmptyTextKeepsOkOffWithTheReason) {
  auto form = Open();
  auto* ok = Child<QPushButton>(form.get(), "OkButton");
  auto* text = Child<QPlainTextEdit>(form.get(), "TextEdit");
  const struct {
    const char* text;
    bool ok;
  } steps[] = {{"", false}, {" \n\t", false}, {"A", true}, {"", false}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.text);
    text->setPlainText(QString::fromUtf8(step.text));
    EXPECT_EQ(ok->isEnabled(), step.ok);
    if (!step.ok) EXPECT_TRUE(Message(form.get()).contains("OK needs a text"));
  }
  text->clear();
  form->OkButtonClick();  // even run by hand, it writes nothing
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(fs::exists(Path("masks")));
}

// The word of a spin box's lowest value can be typed back, as the number can.
TEST_F(TextMaskFormTest, TheWordOfTheLowestValueCanBeTypedBack) {
  const struct {
    const char* spin;
    const char* typed;
    int value;
  } cases[] = {
      {"FontSizeEdit", "fit", 0}, {"FontSizeEdit", "FIT", 0}, {"FontSizeEdit", "64", 64},
      {"EdgeEdit", "auto", 0},    {"EdgeEdit", "7", 7},
  };
  auto form = Open();
  Child<QAbstractButton>(form.get(), "ProfileGroup_1")->click();  // the edge counts
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.spin) + " " + c.typed);
    auto* spin = Child<QSpinBox>(form.get(), c.spin);
    spin->setValue(c.value == 0 ? 30 : 0);
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, c.typed);
    QTest::keyClick(spin, Qt::Key_Tab);
    EXPECT_EQ(spin->value(), c.value);
  }
}

// A text too large for the mask is reported with the mask's own numbers, not with those of the
// smaller mask the preview makes.
TEST_F(TextMaskFormTest, DoesNotFitNamesTheRealSizes) {
  params_.PWidth = 640, params_.PHeight = 480;
  auto form = Open();
  Child<QSpinBox>(form.get(), "FontSizeEdit")->setValue(300);
  Child<QPlainTextEdit>(form.get(), "TextEdit")->setPlainText("WIDE WORDS");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Message(form.get()).contains("does not fit"); }, 20000));
  EXPECT_TRUE(Message(form.get()).contains("at size 300 "));
  EXPECT_TRUE(Message(form.get()).contains("the mask 640x480"));
}

// Closing the dialog while OK's mask is being made stops the work: the dialog goes at once and
// nothing is written, neither then nor later.
TEST_F(TextMaskFormTest, ClosingDuringALongMaskStopsItAndWritesNothing) {
  params_.PWidth = kMaxTextMaskSide, params_.PHeight = kMaxTextMaskSide;
  fs::create_directories(Path("masks"));  // where the mask would go
  for (const char* close : {"CancelButton", "close"}) {
    SCOPED_TRACE(close);
    auto form = Open();
    Child<QPlainTextEdit>(form.get(), "TextEdit")->setPlainText("O");
    Child<QAbstractButton>(form.get(), "ProfileGroup_2")->click();  // round: the slow kind
    form->OkButtonClick();
    auto* progress = Child<QProgressBar>(form.get(), "ProgressBar");
    EXPECT_TRUE(progress->isVisible());
    EXPECT_FALSE(Child<QPushButton>(form.get(), "OkButton")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress->value() > 0; }, 30000));
    if (std::string(close) == "close")
      form->close();
    else
      Child<QPushButton>(form.get(), "CancelButton")->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    form.reset();      // waits for the worker's current step only
    QTest::qWait(50);  // anything the worker still posted
    EXPECT_TRUE(fs::is_empty(Path("masks")));
  }
}

// Hebrew in a font without Hebrew letters: the letters come from a font that has them.
TEST_F(TextMaskFormTest, LettersTheFontLacksComeFromAnotherFont) {
  auto form = Open();
  Child<QComboBox>(form.get(), "FontBox")->setCurrentText("DejaVu Serif");
  Child<QPlainTextEdit>(form.get(), "TextEdit")->setPlainText(QString::fromUtf8("שלום"));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return HasBothDepths(Picture(form.get(), "MaskPreview")); }, 20000));
  EXPECT_FALSE(Message(form.get()).contains("has no signs")) << Message(form.get()).toStdString();
}

// Through the main window's command: OK writes the mask, opens it and renders; a second mask of
// the same text gets a new name, and a file of the user's under that name stays as it was.
class TextMaskCommandTest : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    TestApp();
    fs::create_directories(Path("masks"));
    std::ofstream(Path("Dotweave.cfg"))
        << "[Options]\nShowWizard=0\nRandm=1\nMaskDir=" << Path("masks") << "\n";
    form_ = std::make_unique<TMainForm>(QString::fromStdString(dir_.string()));
    form_->WizardOnFirstActivation = false;
    form_->setGeometry(60, 50, 700, 560);
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }
  void TearDown() override {
    form_.reset();
    TTempDirTest::TearDown();
  }
  // Runs the command; `act` works the dialog, which must be closed afterwards.
  void RunDialog(const std::function<void(QWidget*)>& act) {
    bool shown = false;
    ActOnModal("TextMaskForm", [&](QWidget* dialog) {
      shown = true;
      act(dialog);
      EXPECT_FALSE(dialog->isVisible());
    });
    form_->findChild<QAction*>("NewTextMask1")->trigger();
    EXPECT_TRUE(shown);
  }
  static void Type(QWidget* dialog, const QString& text) {
    Child<QPlainTextEdit>(dialog, "TextEdit")->setPlainText(text);
  }
  static void Click(QWidget* dialog, const char* button) {
    Child<QPushButton>(dialog, button)->click();
  }
  std::vector<std::string> Masks() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / "masks"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::unique_ptr<TMainForm> form_;
};

TEST_F(TextMaskCommandTest, OkWritesANewMaskThatBecomesTheCurrentOneAndRenders) {
  std::ofstream(Path("masks/Hello_World_2.png")) << "the user's own";
  const struct { const char* expected; } runs[] = {{"Hello_World.png"}, {"Hello_World_3.png"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.expected);
    form_->Engine().OutputImage = TDIB();
    RunDialog([](QWidget* dialog) {
      Type(dialog, "Hello World!");
      Click(dialog, "OkButton");
      EXPECT_TRUE(
          QTest::qWaitFor([&] { return !dialog->isVisible(); }, 30000));  // made on a worker
    });
    const std::string path = Path(std::string("masks/") + run.expected);
    ASSERT_TRUE(fs::exists(path));
    // The status line says where the new file lies.
    EXPECT_TRUE(
        form_->findChild<QLabel*>("StatusPanel0")->text().contains(QString::fromStdString(path)))
        << form_->findChild<QLabel*>("StatusPanel0")->text().toStdString();
    const TDIB mask = ReadPicture(path);
    EXPECT_EQ(mask.Width(), 640);  // the stereogram's size of the settings
    EXPECT_EQ(mask.Height(), 480);
    EXPECT_EQ(form_->Engine().Params.MaskFileName, path);
    EXPECT_EQ(form_->RecentMasks().Items().front(), path);
    EXPECT_EQ(form_->Engine().OutputImage.Width(), 640);  // rendered
  }
  EXPECT_EQ(ReadWholeFile(Path("masks/Hello_World_2.png")), "the user's own");
  EXPECT_EQ(Masks(), (std::vector<std::string>{"Hello_World.png", "Hello_World_2.png",
                                               "Hello_World_3.png"}));
}

TEST_F(TextMaskCommandTest, NothingIsWrittenOnCancelOrWhenTheEngineRefuses) {
  const struct {
    const char* what;
    QString text;
    int textDepth;
    QString message;  // empty: no error, the dialog is cancelled
  } cases[] = {
      {"cancel", "Secret", 255, ""},
      {"empty", " \n", 255, "OK needs a text"},
      {"same depths", "Flat", 0, "the same depth"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunDialog([&](QWidget* dialog) {
      Type(dialog, c.text);
      Child<QSpinBox>(dialog, "TextDepthEdit")->setValue(c.textDepth);
      if (!c.message.isEmpty()) {
        Click(dialog, "OkButton");
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return Child<QLabel>(dialog, "MessageLabel")->text().contains(c.message); },
            20000))
            << Child<QLabel>(dialog, "MessageLabel")->text().toStdString();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(Child<QPushButton>(dialog, "CancelButton")->isEnabled());
      }
      Click(dialog, "CancelButton");
    });
    EXPECT_TRUE(Masks().empty());
    EXPECT_EQ(form_->Engine().Params.MaskFileName, "");
    EXPECT_TRUE(form_->RecentMasks().Items().empty());
  }
}

}  // namespace
