// The live preview: renders on a worker for the preview area while settings are edited, the newest
// request wins, and closing a dialog with Cancel brings the window's picture back.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <vector>

#include "../support/temp_dir.h"
#include "dialog_test_support.h"
#include "dotweave/blend_form.h"
#include "dotweave/live_preview.h"
#include "dotweave/main_form.h"
#include "engine/pipeline/pipeline.h"
#include "engine/stereogram/renderer.h"
#include "shared/ui/preview_box.h"

namespace {

namespace fs = std::filesystem;
using dialogtest::Child;

class LivePreviewTest : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    TestApp();
    mask_ = Path("sphere_ring.bmp");
    fs::copy_file(std::string(DW_SOURCE_DIR) + "/assets/samples/sphere_ring.bmp", mask_);
  }
  void TearDown() override {
    form_.reset();
    TTempDirTest::TearDown();
  }
  TStereoParams DotParams(int dDepth) const {
    TStereoParams p;
    p.MaskFileName = mask_;
    p.Randm = true;
    p.DDepth = dDepth;
    return p;
  }
  // A shown window with a random-dot stereogram rendered once.
  TMainForm& OpenRendered() {
    form_ = std::make_unique<TMainForm>(QString::fromStdString(dir_.string()));
    form_->WizardOnFirstActivation = false;
    form_->setGeometry(60, 50, 700, 560);
    form_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    form_->Engine().Params = DotParams(30);
    form_->SpRunClick();
    EXPECT_EQ(form_->Engine().OutputImage.Width(), 640);
    return *form_;
  }
  const TDIB& Shown() { return Child<TDXPaintBox>(form_.get(), "DXPaintBox1")->DIB(); }

  std::unique_ptr<TMainForm> form_;
  std::string mask_;
};

// What the preview area must show for these settings: the render a window would make next.
TDIB Expected(const TStereoParams& p, TPixelSize area) {
  TEngine engine;
  engine.Params = p;
  ReloadPix(engine, true);
  const TDIB& out = engine.OutputImage;
  TDIB buffer;
  FillPreviewBuffer(out, engine.PatternImage, RenderBitCount(p),
                    PreviewBufferSize(out.Width(), out.Height(), area.Width, area.Height, 1920, 1080),
                    buffer);
  return buffer;
}

TEST_F(LivePreviewTest, OnlyTheNewestOfQuickRequestsIsShown) {
  TLivePreview preview;
  std::vector<TDIB> shown;
  std::vector<quint64> generations;
  preview.Show = [&](TDIB& buffer) { shown.push_back(buffer); };
  QObject::connect(&preview, &TLivePreview::Shown, [&](quint64 g) { generations.push_back(g); });
  const TPixelSize area{500, 400};
  TLivePreview::TRequest first{DotParams(30), {}, area, {1920, 1080}};
  TLivePreview::TRequest second{DotParams(90), {}, area, {1920, 1080}};
  preview.Request(first);
  const std::uint64_t newest = preview.Request(second);
  QTRY_VERIFY_WITH_TIMEOUT(!generations.empty(), 20000);
  // Whatever the older render delivered was queued before the newer one's picture.
  QCoreApplication::processEvents();
  ASSERT_EQ(generations, std::vector<quint64>{newest});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0] == Expected(second.Params, area));
  EXPECT_FALSE(shown[0] == Expected(first.Params, area));
}

TEST_F(LivePreviewTest, CancelDropsWhatIsRunningOrWaiting) {
  TLivePreview preview;
  int shown = 0;
  preview.Show = [&](TDIB&) { ++shown; };
  preview.Request({DotParams(30), {}, {500, 400}, {1920, 1080}});
  preview.Cancel();
  // A later request still works, and it is the only one shown.
  const std::uint64_t last = preview.Request({DotParams(60), {}, {500, 400}, {1920, 1080}});
  quint64 got = 0;
  QObject::connect(&preview, &TLivePreview::Shown, [&](quint64 g) { got = g; });
  QTRY_VERIFY_WITH_TIMEOUT(got != 0, 20000);
  QCoreApplication::processEvents();
  EXPECT_EQ(got, last);
  EXPECT_EQ(shown, 1);
}

// A missing mask renders nothing, as the window's render does; the preview area keeps its picture.
TEST_F(LivePreviewTest, MissingMaskShowsNothing) {
  TLivePreview preview;
  int shown = 0;
  preview.Show = [&](TDIB&) { ++shown; };
  TStereoParams p = DotParams(30);
  p.MaskFileName = Path("gone.bmp");
  preview.Request({p, {}, {500, 400}, {1920, 1080}});
  const std::uint64_t good = preview.Request({DotParams(30), {}, {500, 400}, {1920, 1080}});
  quint64 got = 0;
  QObject::connect(&preview, &TLivePreview::Shown, [&](quint64 g) { got = g; });
  QTRY_VERIFY_WITH_TIMEOUT(got == good, 20000);
  preview.Request({p, {}, {500, 400}, {1920, 1080}});
  // The worker is sequential: a good request after the bad one proves the bad one is done.
  const std::uint64_t after = preview.Request({DotParams(31), {}, {500, 400}, {1920, 1080}});
  QTRY_VERIFY_WITH_TIMEOUT(got == after, 20000);
  EXPECT_EQ(shown, 2);
}

// A change in a dialog moves the picture behind it; Cancel brings back the one from before, and the
// settings and the window's stereogram are untouched. Prints how long the window was busy.
TEST_F(LivePreviewTest, DialogsMoveThePictureAndCancelRestores) {
  struct Case {
    const char* action;
    const char* dialog;
    std::function<void(QWidget*)> change;
    const char* cancel;
  } cases[] = {
      {"Options1", "OpsForm",
       [](QWidget* d) {
         auto* depth = Child<QSpinBox>(d, "DDepth");
         depth->setValue(depth->value() == 100 ? 99 : 100);
       },
       "CancelButton"},
      {"Stereogramwizard1", "WizardForm",
       [](QWidget* d) {
         auto* depth = Child<QSpinBox>(d, "DDepth");
         depth->setValue(depth->value() == 100 ? 99 : 100);
       },
       "CancelButton"},
      {"Randomdotcolors1", "RandomColorsForm",
       [](QWidget* d) { Child<QCheckBox>(d, "SelectedOnlyBox")->click(); }, "CancelBtn"},
      {"Blending1", "BlendForm",
       [](QWidget* d) {
         auto* volume = Child<QSlider>(d, "Parametr");
         volume->setValue(volume->value() == 100 ? 90 : 100);
       },
       "CancelButton"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    TMainForm& form = OpenRendered();
    form.Engine().Params.Colors = {0xFF0000, 0x00FF00, 0x0000FF};
    form.SpRunClick();
    const TDIB before = Shown();
    const TDIB output = form.Engine().OutputImage;
    const TStereoParams params = form.Engine().Params;
    ASSERT_FALSE(before.Empty());
    std::vector<double> showMs;
    auto show = form.LivePreview().Show;
    form.LivePreview().Show = [&](TDIB& buffer) {
      QElapsedTimer t;
      t.start();
      show(buffer);
      showMs.push_back(t.nsecsElapsed() / 1e6);
    };
    bool changed = false;
    double changeMs = 0;
    ActOnModal(c.dialog, [&](QWidget* dialog) {
      QElapsedTimer t;
      t.start();
      c.change(dialog);
      changeMs = t.nsecsElapsed() / 1e6;
      // A gtest failure (not a Qt Test one) lets ActOnModal close the dialog.
      ASSERT_TRUE(QTest::qWaitFor([&] { return !(Shown() == before); }, 20000));
      changed = true;
      Child<QPushButton>(dialog, c.cancel)->click();
    });
    Child<QAction>(&form, c.action)->trigger();
    ASSERT_TRUE(changed);
    std::printf("[ trace    ] %s: a control change blocked the window %.3f ms; showing the "
                "preview %.3f ms\n",
                c.action, changeMs, showMs.empty() ? 0.0 : showMs.back());
    EXPECT_TRUE(Shown() == before);
    EXPECT_TRUE(form.Engine().OutputImage == output);
    EXPECT_EQ(form.Engine().Params, params);
    // A preview still on its way after Cancel never lands.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Shown() == before);
    form_.reset();
  }
}

// What the window shows of its stereogram with this blend laid over it.
TDIB BlendedPreview(const TDIB& output, TBlender blender, const TDIB& shown) {
  TDIB blended;
  blended.SetColorTable(output.ColorTable());
  blended.SetSize(output.Width(), output.Height(), output.BitCount());
  blender.Preview = true;
  blender.ProgressBar = nullptr;
  blender.Blend(output, blended);
  TDIB buffer;
  FillPreviewBuffer(blended, TDIB(), output.BitCount(), {shown.Width(), shown.Height()}, buffer);
  return buffer;
}

// Quick changes in the blending dialog end with the newest blend behind it, exactly what "Apply"
// then lays over the picture; the settings keep it as the dialog stores it. (Blending takes
// 24-bit pictures only.)
TEST_F(LivePreviewTest, BlendingFollowsQuickChangesAndApplyKeepsTheNewest) {
  TMainForm& form = OpenRendered();
  const TDIB output = form.Engine().OutputImage;
  const TDIB before = Shown();
  TDIB live;
  TBlender last;
  ActOnModal("BlendForm", [&](QWidget* dialog) {
    auto* volume = Child<QSlider>(dialog, "Parametr");
    auto* across = Child<QSlider>(dialog, "HorBar");
    for (int v = 0; v <= 100; v += 10) {
      volume->setValue(v);
      across->setValue(100 - v / 2);
    }
    Child<QCheckBox>(dialog, "InverseBox")->click();
    last = qobject_cast<TBlendForm*>(dialog)->Blender();
    const TDIB expected = BlendedPreview(output, last, before);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown() == expected; }, 20000));
    // Nothing older lands after the newest.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Shown() == expected);
    live = Shown();
    Child<QPushButton>(dialog, "ApplyButton")->click();
  });
  Child<QAction>(&form, "Blending1")->trigger();
  EXPECT_FALSE(live == before);
  EXPECT_TRUE(Shown() == live);
  EXPECT_FALSE(form.Engine().OutputImage == output);
  TBlender stored;
  LoadBlending(form.Settings(), stored);
  EXPECT_EQ(stored.Volume, 100);
  EXPECT_EQ(stored.HorCoord, 50);
  EXPECT_TRUE(stored.Inverse);
}

// OK keeps the change: the real render follows and the preview shows its picture.
TEST_F(LivePreviewTest, OptionsDialogApplyRendersTheChange) {
  TMainForm& form = OpenRendered();
  const TDIB before = Shown();
  ActOnModal("OpsForm", [&](QWidget* dialog) {
    Child<QSpinBox>(dialog, "DDepth")->setValue(100);
    Child<QPushButton>(dialog, "CloseButton")->click();
  });
  Child<QAction>(&form, "Options1")->trigger();
  EXPECT_EQ(form.Engine().Params.DDepth, 11);
  EXPECT_FALSE(Shown() == before);
  QCoreApplication::processEvents();
  TDIB expected;
  FillPreviewBuffer(form.Engine().OutputImage, form.Engine().PatternImage, 24,
                    {Shown().Width(), Shown().Height()}, expected);
  EXPECT_TRUE(Shown() == expected);
}

// The main window's keys and Ctrl+wheel change a setting as the options dialog writes it; the
// preview follows at once and the window's own render follows when the keys rest.
TEST_F(LivePreviewTest, KeysAndWheelChangeDepthAndPeriodLive) {
  struct Case {
    const char* what;
    std::function<void(TMainForm&)> press;
    int dDepth, base;
    bool autoBase;
  } cases[] = {
      {"+", [](TMainForm& f) { QTest::keyClick(&f, Qt::Key_Plus); }, 29, 88, true},
      {"-", [](TMainForm& f) { QTest::keyClick(&f, Qt::Key_Minus); }, 31, 88, true},
      {"]", [](TMainForm& f) { QTest::keyClick(&f, Qt::Key_BracketRight); }, 30, 90, false},
      {"[", [](TMainForm& f) { QTest::keyClick(&f, Qt::Key_BracketLeft); }, 30, 86, false},
      {"Ctrl+wheel up",
       [](TMainForm& f) {
         QWidget* box = f.findChild<QWidget*>("DXPaintBox1");
         const QPointF at(box->width() / 2.0, box->height() / 2.0);
         QWheelEvent wheel(at, box->mapToGlobal(at), {}, {0, 120}, Qt::NoButton,
                           Qt::ControlModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(box, &wheel);
       },
       29, 88, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMainForm& form = OpenRendered();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const TDIB shown = Shown();
    const TDIB output = form.Engine().OutputImage;
    c.press(form);
    EXPECT_EQ(form.Engine().Params.DDepth, c.dDepth);
    EXPECT_EQ(form.Engine().Params.Base, c.base);
    EXPECT_EQ(form.Engine().Params.AutoBase, c.autoBase);
    QTRY_VERIFY_WITH_TIMEOUT(!(Shown() == shown), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!(form.Engine().OutputImage == output), 20000);
    form_.reset();
  }
}

}  // namespace
