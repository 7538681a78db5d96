/*
 * Exercises the main window end to end: its starting state, rendering and saving a mask, settings
 * written at once and read back at the next start, the recent list, busy refusals, close and Esc
 * during work, mouse and arrow control, the preview splitter, the language menu and placement from
 * damaged keys. Tests act through public handlers, named actions and synthetic input, then check
 * status panels, the config file and form.Core().
 */
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "main_form_fixture.h"
#include "maskwright/core/main_window_rules.h"
#include "platform/bmp.h"
#include "platform/ini_file.h"
#include "shared/ui/preview_box.h"

namespace {

namespace fs = std::filesystem;

using MainFormTest = MaskwrightWindowTest;

// Finds the status label by its name StatusPanel<panel>; the tests read panel 0 for the import
// count and panel 2 for render and busy messages.
QString Status(TMainForm& form, int panel) {
  return form.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(panel))->text();
}

TEST_F(MainFormTest, StartsWithItsCaptionIconControlsAndCommandsDisabled) {
  TMainForm& form = Open();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Depthsmith 1.55"));
  EXPECT_FALSE(form.windowIcon().isNull());
  for (const char* name : {"DXDraw", "OutBox", "UpDownX", "UpDownY", "UpDownZ", "UpDown1",
                           "UpDown2", "UpDown3", "WidthEdit", "HeightEdit", "ProgressBar"})
    EXPECT_NE(form.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
  // Save, export and render wait for a model or a mask and neither exists yet; the rules test
  // gives the same all-off result with nothing loaded.
  for (const char* name : {"Save1", "ExportBMPSequence1", "Render1"})
    EXPECT_FALSE(Find<QAction>(name)->isEnabled()) << name;
  for (const char* name : {"SpSave", "SpExport", "SpRun"})
    EXPECT_FALSE(Find<QToolButton>(name)->isEnabled()) << name;
  EXPECT_TRUE(Find<QAction>("Open1")->isEnabled());
  EXPECT_EQ(Find<QSpinBox>("WidthEdit")->value(), 640);
  EXPECT_EQ(Find<QSpinBox>("HeightEdit")->value(), 480);
}

TEST_F(MainFormTest, OpensRendersAndSavesAMask) {
  TMainForm& form = OpenShown();
  // A load enables render and export but not save, which also needs a rendered mask.
  form.OpenModel(Model("pyramid.3ds"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Depthsmith 1.55 : pyramid.3ds"));
  EXPECT_EQ(Status(form, 0), QStringLiteral("60 faces imported"));
  EXPECT_TRUE(Find<QToolButton>("SpRun")->isEnabled());
  EXPECT_TRUE(Find<QAction>("ExportBMPSequence1")->isEnabled());
  EXPECT_FALSE(Find<QAction>("Save1")->isEnabled());
  form.TestButtonClick();
  EXPECT_EQ(Status(form, 2), QStringLiteral("640 x 480 depth mask ready"));
  EXPECT_TRUE(Find<QAction>("Save1")->isEnabled());
  EXPECT_FALSE(Find<TDXPaintBox>("OutBox")->DIB().Empty());
  ASSERT_TRUE(form.SaveMask(Model("mask.bmp")));
  // Reading the file back checks what reached the disk: an 8-bit image of the 640-pixel start
  // width.
  const TDIB mask = ReadBmp(Path("mask.bmp"));
  EXPECT_EQ(mask.Width(), 640);
  EXPECT_EQ(mask.BitCount(), 8);
  // The brightest pixel over the whole image must be 255, so the depth scale reaches full white
  // somewhere on the model.
  int nearest = 0;
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x) nearest = std::max<int>(nearest, mask.ScanLine(y)[x]);
  EXPECT_EQ(nearest, 255) << "the nearest point of the model is white";
}

TEST_F(MainFormTest, EachSettingReachesTheFileWhenItChanges) {
  TMainForm& form = OpenShown();
  // Reads a fresh TIniFile on every call, so each check sees the disk after that change.
  const auto stored = [this](const char* key) {
    return TIniFile(Cfg()).ReadString("Props", key, "(missing)");
  };
  Find<QSpinBox>("WidthEdit")->setValue(800);
  EXPECT_EQ(stored("PicWidth"), "800");
  EXPECT_EQ(form.Core().PicWidth, 800);
  // Triggering Showhints1 switches hints off, stored as 0, and takes the tool tips off the toolbar
  // buttons at once.
  Find<QAction>("Showhints1")->trigger();
  EXPECT_EQ(stored("Hints"), "0");
  EXPECT_TRUE(Find<QToolButton>("SpOpen")->toolTip().isEmpty());
  Find<QAction>("ShowToolbar1")->trigger();
  EXPECT_EQ(stored("ToolBar"), "0");
  form.OpenModel(Model("torus.3ds"));
  // Opening a model stores its folder as OpenDir and its full path as the first recent entry.
  EXPECT_EQ(stored("OpenDir"), dir_.string());
  EXPECT_EQ(TIniFile(Cfg()).ReadString("Recent", "Item_0", ""), Path("torus.3ds"));
  form.resize(700, 500);
  QApplication::processEvents();
  EXPECT_EQ(stored("width"), std::to_string(form.normalGeometry().width()));
}

TEST_F(MainFormTest, SettingsComeBackAtTheNextStart) {
  {
    // The first window changes the height and opens a model; the later Open replaces form_, so
    // only the config can carry the values.
    TMainForm& form = OpenShown();
    Find<QSpinBox>("HeightEdit")->setValue(300);
    form.OpenModel(Model("torus.3ds"));
    form.close();
  }
  TMainForm& form = Open();
  EXPECT_EQ(Find<QSpinBox>("HeightEdit")->value(), 300);
  EXPECT_EQ(form.Core().PicHeight, 300);
  ASSERT_EQ(form.Recent().Items().size(), 1u);
  EXPECT_NE(Find<QAction>("MRU_0"), nullptr);
}

TEST_F(MainFormTest, RecentListHoldsFiveAndOnlyTheOpenDialogAddsToIt) {
  TMainForm& form = OpenShown();
  for (int i = 0; i < 6; ++i)
    fs::copy_file(Path("pyramid.3ds"), Path("m" + std::to_string(i) + ".3ds"));
  for (int i = 0; i < 6; ++i) form.OpenModel(Model(("m" + std::to_string(i) + ".3ds").c_str()));
  ASSERT_EQ(form.Recent().Items().size(), 5u);
  EXPECT_EQ(form.Recent().Items().front(), Path("m5.3ds"));
  EXPECT_EQ(Find<QAction>("MRU_0")->text(), QStringLiteral("m5.3ds"));
  // A recent-list load and a drop both change the shown model yet leave the list untouched.
  form.MRUClick(Model("torus.3ds"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Depthsmith 1.55 : torus.3ds"));
  form.DropFile(Model("pyramid.3ds"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Depthsmith 1.55 : pyramid.3ds"));
  EXPECT_EQ(form.Recent().Items().front(), Path("m5.3ds")) << "recent and dropped files stay out";
  form.MRUClick(Model("gone.3ds"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Depthsmith 1.55 : pyramid.3ds"));
}

TEST_F(MainFormTest, LoadsFromTheRecentListOrADropWaitWhileBusy) {
  TMainForm& form = OpenShown();
  // While busy, the recent list and a drop are both turned away with a Busy message and no model;
  // afterwards the same drop loads.
  form.SetBusy(true);
  form.MRUClick(Model("torus.3ds"));
  form.DropFile(Model("torus.3ds"));
  EXPECT_FALSE(form.Core().ModelLoaded);
  EXPECT_TRUE(Status(form, 2).startsWith(QStringLiteral("Busy")));
  form.SetBusy(false);
  form.DropFile(Model("torus.3ds"));
  EXPECT_TRUE(form.Core().ModelLoaded);
}

TEST_F(MainFormTest, CommandLineNamesAPathWithBlanks) {
  TMainForm& form = OpenShown();
  fs::create_directories(Path("My Models"));
  fs::copy_file(Path("torus.3ds"), Path("My Models/a.3ds"));
  // The pieces as a shell would split them are joined with a blank into the real path My
  // Models/a.3ds, so the model opens.
  form.OpenCommandLine(JoinArguments({Path("My"), "Models/a.3ds"}));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Depthsmith 1.55 : a.3ds"));
  QString message;
  ActOnModal("QMessageBox", [&message](QWidget* box) {
    message = static_cast<QMessageBox*>(box)->text();
    static_cast<QMessageBox*>(box)->accept();
  });
  // The quoted path still carries its quotes, so it is refused as an unsupported file type.
  form.OpenCommandLine("\"" + Path("My Models/a.3ds") + "\"");
  EXPECT_EQ(message, QStringLiteral("Unsupported input file type"));
}

TEST_F(MainFormTest, CloseDuringALoadOrRenderStopsItFirst) {
  const QString other = Model("pyramid.3ds");
  const std::function<void(TMainForm&)> works[] = {
      [](TMainForm& form) { form.TestButtonClick(); },
      [other](TMainForm& form) { form.MRUClick(other); },
  };
  for (const auto& work : works) {
    TMainForm& form = OpenShown();
    form.OpenModel(Model("torus.3ds"));
    // The zero-delay close fires inside the work's own event processing; the window must stay open
    // until the work ends, then close by itself within five seconds.
    QTimer::singleShot(0, &form, [&form] { form.close(); });
    work(form);
    EXPECT_FALSE(form.Busy());
    EXPECT_TRUE(form.isVisible()) << "the close waits for the work to end";
    EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.isVisible(); }, 5000))
        << "the close came back once the work had stopped";
    // For the recent-list work, the title still naming the torus shows the stopped pyramid load
    // never replaced the model.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Depthsmith 1.55 : torus.3ds"));
    EXPECT_EQ(TIniFile(Cfg()).ReadString("Recent", "Item_0", ""), Path("torus.3ds"));
  }
}

TEST_F(MainFormTest, EscDuringALoadSkipsTheFacesNotYetRead) {
  TMainForm& form = OpenShown();
  // The zero-delay trigger of Stop1 fires only once the load processes events, so the Esc lands
  // mid-load rather than before it.
  QTimer::singleShot(0, &form, [this] { Find<QAction>("Stop1")->trigger(); });
  form.OpenModel(Model("torus.3ds"));
  EXPECT_TRUE(form.Core().ModelLoaded) << "a load cut short still counts";
  EXPECT_EQ(form.Core().View.MeshBuilder->Triangles().size(), 0u)
      << "the interrupted list adds nothing";
  EXPECT_EQ(Status(form, 0), QStringLiteral("2304 faces imported"));
  // The cancel flag is cleared when the load ends, so it cannot carry over into the next load.
  EXPECT_FALSE(form.Core().CancelRequested);
  EXPECT_EQ(Find<QAction>("Stop1")->shortcut(), QKeySequence(Qt::Key_Escape));
}

// An Esc that stopped nothing (idle, or during a render, which ignores it) must not stop the next
// load: before, it emptied the model ("0 faces imported").
TEST_F(MainFormTest, StrayEscDoesNotStopTheNextLoad) {
  // Each round leaves an Esc that stopped nothing, then checks that the pyramid loads in full, 60
  // faces, in a fresh window.
  for (const bool duringRender : {false, true}) {
    SCOPED_TRACE(duringRender ? "Esc during a render" : "Esc while idle");
    TMainForm& form = OpenShown();
    form.OpenModel(Model("torus.3ds"));
    if (duringRender) {
      QTimer::singleShot(0, &form, [this] { Find<QAction>("Stop1")->trigger(); });
      form.TestButtonClick();
      EXPECT_EQ(Status(form, 2), QStringLiteral("640 x 480 depth mask ready"));
    } else {
      Find<QAction>("Stop1")->trigger();
    }
    form.OpenModel(Model("pyramid.3ds"));
    EXPECT_EQ(Status(form, 0), QStringLiteral("60 faces imported"));
    form_.reset();
  }
}

TEST_F(MainFormTest, WheelMovesTheModelOnlyOverTheView) {
  TMainForm& form = OpenShown();
  form.OpenModel(Model("torus.3ds"));
  // The turn reaches the main window with the pointer over `over`.
  const auto wheel = [&form](QWidget* over, int delta) {
    const QPoint global = over->mapToGlobal(QPoint(over->width() / 2, over->height() / 2));
    const QPoint at = form.mapFromGlobal(global);
    QWheelEvent event(at, global, {}, {0, delta}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(&form, &event);
  };
  // Worked steps from the start z: one notch of +120 gives z + 0.1; two notches of -120 give z -
  // 0.1; a notch over OutBox leaves z - 0.1.
  const float z = form.Core().View.ModelFrame->GetPosition().z;
  wheel(Find<QWidget>("DXDraw"), 120);
  EXPECT_NEAR(form.Core().View.ModelFrame->GetPosition().z, z + 0.1f, 1e-5);
  wheel(Find<QWidget>("DXDraw"), -120);
  wheel(Find<QWidget>("DXDraw"), -120);
  EXPECT_NEAR(form.Core().View.ModelFrame->GetPosition().z, z - 0.1f, 1e-5);
  wheel(Find<QWidget>("OutBox"), 120);
  EXPECT_NEAR(form.Core().View.ModelFrame->GetPosition().z, z - 0.1f, 1e-5);
}

TEST_F(MainFormTest, ArrowsAndDragTurnAndMoveTheModel) {
  TMainForm& form = OpenShown();
  form.OpenModel(Model("torus.3ds"));
  const TMatrix4 start = form.Core().View.ModelFrame->GetTransform();
  auto* x = Find<QWidget>("UpDownX");
  // Next then Previous on the X arrows turn the model and back, so each matrix entry returns to
  // its start within 1e-5.
  QTest::mouseClick(x->findChild<QToolButton*>(QStringLiteral("Next")), Qt::LeftButton);
  EXPECT_NE(form.Core().View.ModelFrame->GetTransform(), start);
  QTest::mouseClick(x->findChild<QToolButton*>(QStringLiteral("Previous")), Qt::LeftButton);
  const TMatrix4 back = form.Core().View.ModelFrame->GetTransform();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(back[r][c], start[r][c], 1e-5);
  for (int i = 0; i < 10; ++i)
    QTest::mouseClick(Find<QWidget>("UpDown3")->findChild<QToolButton*>(QStringLiteral("Next")),
                      Qt::LeftButton);
  EXPECT_NEAR(form.Core().View.ModelFrame->GetPosition().z, 16.0f, 1e-4);
  // A right drag of 30 pixels to the right moves the model one unit to the right.
  QWidget* view = Find<QWidget>("DXDraw");
  QTest::mousePress(view, Qt::RightButton, {}, QPoint(100, 100));
  // The move is built by hand so it carries the held right button in its button state, as a real
  // drag would.
  QMouseEvent move(QEvent::MouseMove, QPointF(130, 100), view->mapToGlobal(QPointF(130, 100)),
                   Qt::NoButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  QTest::mouseRelease(view, Qt::RightButton, {}, QPoint(130, 100));
  EXPECT_NEAR(form.Core().View.ModelFrame->GetPosition().x, 1.0f, 1e-4);
}

// The width the user dragged the preview panel to stays when the window widens.
TEST_F(MainFormTest, DraggedPreviewWidthStaysWhenTheWindowWidens) {
  TMainForm& form = OpenShown();
  // Dragging the splitter handle 150 pixels left widens the preview panel on its right, which must
  // end wider than 300.
  auto* splitter = Find<QSplitter>("Splitter");
  auto* handle = splitter->handle(1);
  const QPoint grip(handle->width() / 2, handle->height() / 2);
  QTest::mousePress(handle, Qt::LeftButton, {}, grip);
  QMouseEvent move(QEvent::MouseMove, QPointF(grip) + QPointF(-150, 0),
                   handle->mapToGlobal(QPointF(grip) + QPointF(-150, 0)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &move);
  QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(-150, 0));
  QApplication::processEvents();
  const int dragged = Find<QWidget>("PreviewPanel")->width();
  ASSERT_GT(dragged, 300);
  // Widening to 1100 and then 1200 must give all the new width to the view and leave the panel at
  // its dragged width.
  for (int width : {1100, 1200}) {
    form.resize(width, 600);
    QApplication::processEvents();
    EXPECT_EQ(Find<QWidget>("PreviewPanel")->width(), dragged) << width;
  }
}

TEST_F(MainFormTest, NarrowWindowNarrowsThePreviewPanel) {
  TMainForm& form = OpenShown();
  // At 200 pixels the panel narrows so the view keeps at least 20 pixels, as in the
  // PreviewPanelWidth cases where 270 fits a 250 panel and 269 gives 249.
  form.resize(200, 400);
  QApplication::processEvents();
  EXPECT_LE(Find<QWidget>("PreviewPanel")->width(), form.centralWidget()->width() - 20);
}

}  // namespace

namespace {

// With a language file beside the program, the Language menu appears, a choice translates the
// window at once and is kept for the next start.
TEST_F(MainFormTest, LanguageMenuTranslatesAtOnceAndIsKept) {
  // The German language file beside the program is what makes the Language menu visible.
  fs::copy_file(std::string(DW_SOURCE_DIR) + "/assets/lang/Deutsch.dsmth.lang",
                Path("Deutsch.dsmth.lang"));
  {
    TMainForm& form = Open();
    auto* menu = form.findChild<QMenu*>(QStringLiteral("Language1"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->menuAction()->isVisible());
    QAction* german = nullptr;
    for (QAction* entry : menu->actions())
      if (entry->text().remove('&') == "Deutsch") german = entry;
    ASSERT_NE(german, nullptr);
    german->trigger();
    EXPECT_EQ(form.findChild<QMenu*>(QStringLiteral("File1"))->title(), "&Datei");
  }
  form_.reset();
  TMainForm& again = Open();
  EXPECT_EQ(again.findChild<QMenu*>(QStringLiteral("File1"))->title(), "&Datei");
}

}  // namespace

namespace {

// Hostile placement keys never reach the window's arithmetic (the sanitizer build runs this):
// bounds that break the rule or miss every screen give the first-start bounds on the screen, and
// the preview panel keeps to the window. Sound keys are kept as they are.
TEST_F(MaskwrightWindowTest, HostileWindowKeysGiveAWindowOnTheScreen) {
  // Only the sound keys are kept, with their 120-pixel splitter; the others fall back to the
  // first-start bounds and a 250-pixel panel, except that the largest splitter leaves the panel
  // whatever fits and the most negative gives 0.
  const struct {
    const char* what;
    const char* keys;
    QRect kept;  // null: the first-start bounds, held to the screen
    int panel;   // the preview panel's width; -1: whatever the window has room for
  } cases[] = {
      {"sound keys", "left=10\ntop=20\nwidth=700\nheight=500\nSplitter=120\n",
       QRect(10, 20, 700, 500), 120},
      {"largest position", "left=2147483647\ntop=2147483647\n", QRect(), 250},
      {"most negative position", "left=-2147483648\ntop=-2147483648\n", QRect(), 250},
      {"largest size", "width=2147483647\nheight=2147483647\n", QRect(), 250},
      {"most negative size", "width=-2147483648\nheight=-2147483648\n", QRect(), 250},
      {"size reaching past int", "left=2147483000\nwidth=100000\n", QRect(), 250},
      {"off every screen", "left=50000\ntop=50000\n", QRect(), 250},
      {"largest splitter", "Splitter=2147483647\n", QRect(), -1},
      {"most negative splitter", "Splitter=-2147483648\n", QRect(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(Cfg(), std::ios::trunc) << "[Props]\nWindowState=0\n" << c.keys;
    TMainForm& form = Open();
    form.ShowAtPlacement();
    QApplication::processEvents();
    // Fallback bounds are checked by their top-left, 325,191, and by overlapping the screen's
    // available area, since the size is not fixed.
    if (c.kept.isNull()) {
      // The first-start place; the window's least size may take it past the screen's edge.
      EXPECT_EQ(form.geometry().topLeft(), QPoint(325, 191));
      EXPECT_TRUE(form.screen()->availableGeometry().intersects(form.geometry()));
    } else {
      EXPECT_EQ(form.geometry(), c.kept);
    }
    const QList<int> sizes = Find<QSplitter>("Splitter")->sizes();
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_GE(sizes[0], 0);
    EXPECT_GE(sizes[1], 0);
    EXPECT_LE(sizes[0] + sizes[1], form.width());
    if (c.panel >= 0) EXPECT_EQ(sizes[1], c.panel);
    form_.reset();
  }
}

}  // namespace
