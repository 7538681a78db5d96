/*
 * Widget tests of the main window on a temporary program folder. They cover start-up defaults and
 * settings round trips, the recent file lists, which commands are enabled in each mode and during
 * a render, interrupted and refused renders, saving in each image format, full screen and window
 * placement. The fixture copies the sample mask and texture into Masks and Textures folders, and
 * the window reads and writes Dotweave.cfg there. Dialogs and message boxes are answered by
 * handlers set up with WhenModal before the call that opens them. Long renders are steered from
 * the progress bar's valueChanged signal while they run.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QDir>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "../shared/ui/qt_test_app.h"
#include "../support/temp_dir.h"
#include "dotweave/core/window_rules.h"
#include "dotweave/main_form.h"
#include "platform/bmp.h"
#include "platform/color.h"
#include "platform/ini_file.h"
#include "shared/ui/preview_box.h"

namespace {

namespace fs = std::filesystem;

// A window on a fresh program folder, with the sample mask and texture beside it.
class MainFormTest : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    TestApp();
    // Separate Masks and Textures folders let the open dialogs' start folders be told apart.
    fs::create_directories(dir_ / "Masks");
    fs::create_directories(dir_ / "Textures");
    mask_ = Path("Masks/sphere_ring.bmp");
    texture_ = Path("Textures/waves_texture.bmp");
    fs::copy_file(std::string(DW_SOURCE_DIR) + "/assets/samples/sphere_ring.bmp", mask_);
    fs::copy_file(std::string(DW_SOURCE_DIR) + "/assets/samples/waves_texture.bmp", texture_);
  }
  void TearDown() override {
    // The window is destroyed before the base TearDown runs.
    form_.reset();
    TTempDirTest::TearDown();
  }
  std::string Cfg() const { return Path("Dotweave.cfg"); }
  // Replaces the whole settings file with `text`, before any window reads it.
  void WriteCfg(const std::string& text) const { std::ofstream(Cfg()) << text; }
  TMainForm& Open() {
    form_ = std::make_unique<TMainForm>(QString::fromStdString(dir_.string()));
    return *form_;
  }
  TMainForm& OpenShown() {
    TMainForm& form = Open();
    form.WizardOnFirstActivation = false;  // the wizard's own tests open it
    form.setGeometry(60, 50, 700, 560);
    form.show();
    form.activateWindow();
    // EXPECT is used because a function returning a reference cannot use ASSERT.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    return form;
  }
  // A shown window set for a random-dot render of side x side pixels, long enough to interrupt.
  TMainForm& OpenForLongRender(int side) {
    TMainForm& form = OpenShown();
    TStereoParams& p = form.Engine().Params;
    p.Randm = true;
    // CustomRez makes the given side count. Without it a listed resolution decides the size, as
    // Resolution=2 giving 1024x768 in the settings test shows.
    p.CustomRez = true;
    p.PWidth = side;
    p.PHeight = side;
    p.MaskFileName = mask_;
    // UpdateCommands refreshes the enabled states for random mode with a mask.
    form.UpdateCommands();
    return form;
  }
  // A small grey mask of its own.
  std::string MakeMask(const std::string& name) const {
    TDIB mask;
    // The picture is 8 bits per pixel with a grey colour table.
    mask.SetColorTable(GreyRamp());
    mask.SetSize(32, 24, 8);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) mask.ScanLine(y)[x] = static_cast<std::uint8_t>(x * 8);
    WriteBmp(mask, Path(name));
    return Path(name);
  }
  template <class T>
  T* Find(const char* name) const {
    T* found = form_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // Tool buttons and menus are tried first, and a menu is judged by its menuAction. Only then is
  // the name looked up as an action, and a missing action fails the test.
  bool Enabled(const char* name) const {
    if (auto* button = form_->findChild<QToolButton*>(QString::fromLatin1(name)))
      return button->isEnabled();
    if (auto* menu = form_->findChild<QMenu*>(QString::fromLatin1(name)))
      return menu->menuAction()->isEnabled();
    auto* action = Find<QAction>(name);
    return action && action->isEnabled();
  }
  QString Status(int panel) const {
    return Find<QLabel>(("StatusPanel" + std::to_string(panel)).c_str())->text();
  }
  // Runs `act` on the next modal window of the class (a message box unless told), bounded.
  static void WhenModal(std::function<void(QWidget*)> act, const char* className = "QMessageBox") {
    ActOnModal(QString::fromLatin1(className), std::move(act));
  }
  static void Answer(QWidget* modal, QMessageBox::StandardButton button) {
    // qobject_cast gives null when the modal window is not a message box, and the assertion then
    // leaves the handler.
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    box->button(button)->click();
  }

  std::unique_ptr<TMainForm> form_;
  std::string mask_;
  std::string texture_;
};

// A status text is never cut ("Loading 3d mas"): a narrow panel widens to hold it.
TEST_F(MainFormTest, StatusPanelsHoldTheirWholeText) {
  TMainForm& form = Open();
  auto* panel = form.findChild<QLabel*>("StatusPanel0");
  ASSERT_NE(panel, nullptr);
  for (const char* text : {"Loading 3d mask...", "Applying blending...", "Preparing texture..."}) {
    // After each text is set, the panel's inner width must be at least the text's advance in the
    // panel's own font.
    form.SetStatusText(0, text);
    EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(text)) << text;
  }
}

TEST_F(MainFormTest, FirstStartWithoutSettingsFile) {
  TMainForm& form = Open();
  const TStereoParams& p = form.Engine().Params;
  EXPECT_EQ(form.windowTitle(), "Deepix 1.74");
  EXPECT_EQ(p.PWidth, 640);
  EXPECT_EQ(p.PHeight, 480);
  EXPECT_EQ(p.BitRate, 24);
  EXPECT_EQ(p.Base, 88);
  EXPECT_FALSE(p.Randm);
  EXPECT_EQ(p.Colors, std::vector<TColor>{16777215});
  for (const char* check : {"ToolBar1", "StatusBar1", "Showhints1", "UseDirectXmode"})
    EXPECT_TRUE(Find<QAction>(check)->isChecked()) << check;
  EXPECT_TRUE(form.WindowOptions().ShowWizard);
  // The start-up picture is up, in 24 bits.
  EXPECT_EQ(form.Engine().OutputImage.Width(), 320);
  EXPECT_EQ(form.Engine().OutputImage.BitCount(), 24);
  EXPECT_FALSE(Find<TDXPaintBox>("DXPaintBox1")->DIB().Empty());
  // Texture mode without a texture.
  EXPECT_FALSE(Enabled("SpExport"));
  EXPECT_FALSE(Enabled("SpRun"));
  EXPECT_TRUE(Enabled("Texture1"));
  EXPECT_TRUE(Enabled("SpText"));
  EXPECT_FALSE(Enabled("Randomdotcolors1"));
  EXPECT_FALSE(Enabled("SpRnd"));
  EXPECT_TRUE(Enabled("BlendButton"));
  EXPECT_FALSE(fs::exists(Cfg())) << "nothing is written before the first close";
}

TEST_F(MainFormTest, SettingsFileEdgeCasesLoadAndSaveBack) {
  WriteCfg(
      "[Options]\nBase=89\nCustomRez=0\nResolution=2\nPWidth=700\nJpegQual=0x50\nRandm=1\n"
      "BitRate=8\nToolBar=0\nMaskFileName=" +
      Path("gone.bmp") + "\nFonFileName=" + texture_ +
      "\n[Colors]\n255=255\nabc=abc\n65280=65280\n[Blending]\nVolume=33\n");
  {
    TMainForm& form = Open();
    const TStereoParams& p = form.Engine().Params;
    // A stored Base of 89 is read as 90.
    EXPECT_EQ(p.Base, 90);
    // With CustomRez=0, Resolution=2 decides the size, giving 1024x768, and PWidth=700 is ignored.
    EXPECT_EQ(p.PWidth, 1024);
    EXPECT_EQ(p.PHeight, 768);
    // JpegQual is written as 0x50 and read as a hexadecimal number, which gives 80.
    EXPECT_EQ(p.JpegQual, 80);
    EXPECT_EQ(p.BitRate, 8);
    EXPECT_EQ(form.Engine().OutputImage.BitCount(), 24) << "start-up picture in 24 bits";
    // The non-numeric key abc is dropped, and 255 and 65280 keep their order.
    EXPECT_EQ(p.Colors, (std::vector<TColor>{255, 65280}));
    EXPECT_EQ(p.MaskFileName, "") << "missing file cleared";
    EXPECT_EQ(p.FonFileName, texture_);
    EXPECT_FALSE(Find<QAction>("ToolBar1")->isChecked());
    EXPECT_TRUE(Find<QToolBar>("ToolBar")->isHidden());
    // Closing writes the corrected values back to the file.
    EXPECT_TRUE(form.close());
  }
  const TIniFile saved(Cfg());
  EXPECT_EQ(saved.ReadString("Options", "Base", ""), "90");
  EXPECT_EQ(saved.ReadString("Options", "PWidth", ""), "1024");
  EXPECT_EQ(saved.ReadString("Options", "PHeight", ""), "768");
  EXPECT_EQ(saved.ReadString("Options", "JpegQual", ""), "80");
  EXPECT_EQ(saved.ReadString("Options", "ToolBar", ""), "0");
  // The default "x" would show a missing key, so this checks that the key exists with an empty
  // value.
  EXPECT_EQ(saved.ReadString("Options", "MaskFileName", "x"), "");
  EXPECT_EQ(saved.ReadSection("Colors"), (std::vector<std::string>{"255", "65280"}));
  EXPECT_EQ(saved.ReadInteger("Blending", "Volume", 0), 33) << "other sections untouched";
  // The window section holds the placement written at close.
  EXPECT_TRUE(saved.SectionExists("window"));
}

TEST_F(MainFormTest, SettingsThatCannotBeWrittenAreReportedNotLost) {
  fs::create_directories(Cfg());  // the name is taken by a folder
  TMainForm& form = Open();
  // The problem is reported at start-up, long before any close.
  EXPECT_TRUE(Status(2).startsWith("Settings cannot be saved: ")) << Status(2).toStdString();
  EXPECT_TRUE(Status(2).contains("Dotweave.cfg"));
  // The close asks before the settings are given up.
  QString asked;
  // Answering No keeps the window open, and close() returns false.
  WhenModal([&](QWidget* modal) {
    asked = qobject_cast<QMessageBox*>(modal)->text();
    Answer(modal, QMessageBox::No);
  });
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(asked.startsWith("The settings could not be saved:")) << asked.toStdString();
  // Yes lets the window close and gives the settings up.
  WhenModal([&](QWidget* modal) { Answer(modal, QMessageBox::Yes); });
  EXPECT_TRUE(form.close());
}

TEST_F(MainFormTest, EverySettingAndBothRecentListsComeBackAfterRestart) {
  const std::string second = MakeMask("second.bmp");
  {
    TMainForm& form = Open();
    form.OpenTexture(QString::fromStdString(texture_));
    form.OpenMask(QString::fromStdString(mask_));
    // Opening a second mask makes it the current one and moves it to the head of the recent list.
    form.OpenMask(QString::fromStdString(second));
    form.Engine().Params.DotNum = 321;
    // These triggers turn both checks off from their first-start state.
    Find<QAction>("Showhints1")->trigger();
    Find<QAction>("UseDirectXmode")->trigger();
    EXPECT_TRUE(form.close());
  }
  TMainForm& form = Open();
  EXPECT_EQ(form.Engine().Params.MaskFileName, second);
  EXPECT_EQ(form.Engine().Params.FonFileName, texture_);
  EXPECT_EQ(form.Engine().Params.DotNum, 321);
  EXPECT_FALSE(Find<QAction>("Showhints1")->isChecked());
  EXPECT_FALSE(Find<QAction>("UseDirectXmode")->isChecked());
  // Newest first: second.bmp was opened last.
  EXPECT_EQ(form.RecentMasks().Items(), (std::vector<std::string>{second, mask_}));
  EXPECT_EQ(form.RecentTextures().Items(), std::vector<std::string>{texture_});
  // Menu entries show only the file name, not the full path.
  EXPECT_EQ(Find<QAction>("MRU1_0")->text(), "second.bmp");
  EXPECT_EQ(Find<QAction>("MRU1_1")->text(), "sphere_ring.bmp");
  EXPECT_EQ(Find<QAction>("MRU2_0")->text(), "waves_texture.bmp");
  // MaskDir is the folder of the last mask, here the temporary folder itself, where second.bmp
  // lies.
  EXPECT_EQ(form.WindowOptions().MaskDir, dir_.string());
  // Run is enabled because both a mask and a texture were restored.
  EXPECT_TRUE(Enabled("SpRun"));
}

TEST_F(MainFormTest, RecentMasksKeepTenNewestFirstWithoutRepeats) {
  TMainForm& form = Open();
  std::vector<std::string> masks;
  for (int i = 0; i < 12; ++i) {
    char name[16];  // GCC 12 warns wrongly (-Wrestrict) on "m" + std::to_string(i)
    std::snprintf(name, sizeof name, "m%d.bmp", i);
    masks.push_back(MakeMask(name));
  }
  for (const std::string& m : masks) form.OpenMask(QString::fromStdString(m));
  // Twelve masks are opened and only the newest ten are kept, m11 down to m2.
  std::vector<std::string> expected(masks.rbegin(), masks.rbegin() + 10);
  EXPECT_EQ(form.RecentMasks().Items(), expected);
  // Choosing a listed file again (in other case) moves it up instead of adding it.
  QString again = QString::fromStdString(masks[5]);
  again.replace("m5.bmp", "M5.BMP");
  // A file with the upper-case name is created so that opening it succeeds.
  fs::copy_file(masks[5], again.toStdString());
  form.OpenMask(again);
  // The list still holds ten entries, because the upper-case name matched the existing entry for
  // m5.
  EXPECT_EQ(form.RecentMasks().Items().size(), 10u);
  EXPECT_EQ(form.RecentMasks().Items()[0], again.toStdString());
  EXPECT_EQ(Find<QMenu>("Mask1")->actions().size(), 3 + 10);  // open, new text mask, import
  EXPECT_EQ(form.findChild<QAction*>("MRU1_10"), nullptr);
}

TEST_F(MainFormTest, RecentMaskWhoseFileWasDeletedRendersNothingAndStays) {
  TMainForm& form = Open();
  form.Engine().Params.Randm = true;
  const std::string gone = MakeMask("gone.bmp");
  // Random mode lets the mask alone render.
  form.OpenMask(QString::fromStdString(gone));
  EXPECT_EQ(Status(2), "640x480 24 color bits image");
  // This only checks that the preview box exists.
  Find<TDXPaintBox>("DXPaintBox1");
  fs::remove(gone);
  // The picture and the status are cleared so that any new render would show.
  form.Engine().OutputImage = TDIB();
  form.SetStatusText(2, "");
  Find<QAction>("MRU1_0")->trigger();
  EXPECT_TRUE(form.Engine().OutputImage.Empty()) << "nothing rendered";
  EXPECT_EQ(Status(2), "");
  // The entry for the deleted file stays in the list.
  EXPECT_EQ(form.RecentMasks().Items(), std::vector<std::string>{gone});
  EXPECT_FALSE(Enabled("SpRun"));
}

TEST_F(MainFormTest, AMaskNamedOnTheCommandLineIsOpenedAndRendered) {
  const QString home = QDir::currentPath();
  // The working folder is changed so the relative argument resolves against the temporary folder.
  // It is restored at the end.
  QDir::setCurrent(QString::fromStdString(dir_.string()));
  struct Case {
    const char* what;
    QString argument;
    std::string opened;  // empty: nothing may change
  };
  const Case cases[] = {
      {"relative to the working folder", "Masks/sphere_ring.bmp", mask_},
      {"absolute", QString::fromStdString(MakeMask("other.bmp")), Path("other.bmp")},
      {"missing", "Masks/none.bmp", ""},
      {"a folder", "Masks", ""},
  };
  for (const Case& c : cases) {
    TMainForm& form = OpenShown();
    form.Engine().Params.Randm = true;
    QString message;
    // A message box is expected only in the failing cases, so a handler is set only for them.
    if (c.opened.empty())
      WhenModal([&message](QWidget* box) {
        message = qobject_cast<QMessageBox*>(box)->text();
        Answer(box, QMessageBox::Ok);
      });
    const TDIB before = form.Engine().OutputImage;  // the start-up picture
    form.OpenStartupMask(c.argument);
    if (c.opened.empty()) {
      // The message is the argument as given followed by ": file not found", even when the
      // argument names a folder.
      EXPECT_EQ(message, c.argument + ": file not found") << c.what;
      EXPECT_EQ(form.Engine().Params.MaskFileName, "") << c.what;
      EXPECT_TRUE(form.RecentMasks().Items().empty()) << c.what;
      EXPECT_TRUE(form.Engine().OutputImage == before) << c.what;
    } else {
      EXPECT_EQ(form.Engine().Params.MaskFileName, c.opened) << c.what;
      EXPECT_EQ(form.RecentMasks().Items(), std::vector<std::string>{c.opened}) << c.what;
      EXPECT_EQ(form.Engine().OutputImage.Width(), 640) << c.what;
    }
    // The window and its settings are removed, so each case starts like a first start with an
    // empty recent list.
    form_.reset();
    fs::remove(Cfg());
  }
  QDir::setCurrent(home);
}

TEST_F(MainFormTest, CommandsFollowTheModeAndTheFiles) {
  struct Case {
    bool randm;
    bool mask;
    bool texture;
    bool spExport, spRun, textureMenu, dotColors;
  } cases[] = {
      {false, false, false, false, false, true, false},
      {false, true, false, false, false, true, false},
      {false, false, true, true, false, true, false},
      {false, true, true, true, true, true, false},
      {true, false, false, true, false, false, true},
      {true, true, false, true, true, false, true},
  };
  // Tracing the rows: in texture mode, run is on only with both a mask and a texture, and export
  // needs only the texture. In random mode export is on without a mask, and run needs just the
  // mask.
  TMainForm& form = Open();
  for (const Case& c : cases) {
    TStereoParams& p = form.Engine().Params;
    p.Randm = c.randm;
    p.MaskFileName = c.mask ? mask_ : "";
    // No texture means a path to a file that does not exist, not an empty name.
    p.FonFileName = c.texture ? texture_ : Path("none.bmp");
    form.UpdateCommands();
    const std::string at = "randm " + std::to_string(c.randm) + " mask " + std::to_string(c.mask) +
                           " texture " + std::to_string(c.texture);
    EXPECT_EQ(Enabled("SpExport"), c.spExport) << at;
    EXPECT_EQ(Enabled("BitmapSequencer1"), c.spExport) << at;
    EXPECT_EQ(Enabled("SpRun"), c.spRun) << at;
    EXPECT_TRUE(Enabled("Render1")) << at;
    EXPECT_EQ(Enabled("Texture1"), c.textureMenu) << at;
    EXPECT_EQ(Enabled("OpenPalleteBitMap1"), c.textureMenu) << at << ": its shortcut too";
    EXPECT_EQ(Enabled("SpText"), c.textureMenu) << at;
    EXPECT_EQ(Enabled("Randomdotcolors1"), c.dotColors) << at;
    EXPECT_EQ(Enabled("SpRnd"), c.dotColors) << at;

    // While locked, every file, render, dialog and print command is off.
    form.LockCommands(true);
    for (const char* name : {"Texture1",
                             "Mask1",
                             "OpenMaskBitMap1",
                             "NewTextMask1",
                             "OpenPalleteBitMap1",
                             "SaveAs1",
                             "Options1",
                             "Stereogramwizard1",
                             "FullScreen1",
                             "Render1",
                             "BitmapSequencer1",
                             "Blending1",
                             "Randomdotcolors1",
                             "Print1",
                             "SpText",
                             "SpMask",
                             "SpSave",
                             "SpOptions",
                             "SPWizard",
                             "SpFull",
                             "SpRun",
                             "SpExport",
                             "BlendButton",
                             "SpRnd",
                             "btnPrint"})
      EXPECT_FALSE(Enabled(name)) << at << ": " << name << " while busy";
    // View, help, about, exit and stop stay on, so a running render can still be stopped or the
    // program left.
    for (const char* name : {"ToolBar1", "StatusBar1", "Showhints1", "UseDirectXmode", "N1",
                             "About1", "Exit1", "Stop1", "SpHelp", "SpExit"})
      EXPECT_TRUE(Enabled(name)) << at << ": " << name << " while busy";
    // Unlocking restores the states this mode gives, not all commands on.
    form.LockCommands(false);
    EXPECT_EQ(Enabled("SpRun"), c.spRun) << at << " after the render";
    EXPECT_EQ(Enabled("Texture1"), c.textureMenu) << at << " after the render";
    EXPECT_TRUE(Enabled("Mask1")) << at;
  }
}

TEST_F(MainFormTest, EightBitPictureDisablesBlending) {
  TMainForm& form = Open();
  TStereoParams& p = form.Engine().Params;
  p.Randm = true;
  // BitRate is set before the mask opens, so the render that the open starts is made in 8 bits.
  p.BitRate = 8;
  form.OpenMask(QString::fromStdString(mask_));
  EXPECT_EQ(form.Engine().OutputImage.BitCount(), 8);
  EXPECT_EQ(Status(2), "640x480 8 color bits image");
  // Blending is offered only for pictures with more than 8 bits.
  EXPECT_FALSE(Enabled("BlendButton"));
  EXPECT_FALSE(Enabled("Blending1"));
  EXPECT_EQ(Find<TDXPaintBox>("DXPaintBox1")->DIB().BitCount(), 8);
}

TEST_F(MainFormTest, RenderFromTheMenuStopsOnEscHalfWay) {
  TMainForm& form = OpenForLongRender(2000);
  TStereoParams& p = form.Engine().Params;
  form.UpdateCommands();
  auto* progress = Find<QProgressBar>("ProgressBar");
  bool busyDuringRender = false;
  int stoppedAt = -1;
  // The first time progress reaches 50 or more, the handler records the value and the window's
  // state, then presses Esc. stoppedAt keeps it from acting twice.
  QObject::connect(progress, &QProgressBar::valueChanged, [&](int value) {
    if (value < 50 || stoppedAt >= 0) return;
    stoppedAt = value;
    busyDuringRender =
        !Enabled("SpRun") && !Enabled("Mask1") && Status(2) == "Press Esc to interrupt.";
    QTest::keyClick(&form, Qt::Key_Escape);
  });
  // Ctrl+R starts the render through the menu's shortcut. The key press returns only after the
  // render has ended or stopped.
  QTest::keyClick(&form, Qt::Key_R, Qt::ControlModifier);
  EXPECT_GE(stoppedAt, 50);
  EXPECT_TRUE(busyDuringRender);
  // CancelRequested stays set after the stop, while RenderInProgress is cleared.
  EXPECT_TRUE(form.Engine().CancelRequested);
  EXPECT_FALSE(form.Engine().RenderInProgress);
  EXPECT_EQ(Status(2), "Rendering was canceled by user");
  // The progress bar is reset to 0 after the stop.
  EXPECT_EQ(progress->value(), 0);
  EXPECT_TRUE(Enabled("SpRun")) << "commands come back";
  // A render that is left alone reports the picture.
  QObject::disconnect(progress, nullptr, nullptr, nullptr);
  p.PWidth = 640;
  p.PHeight = 480;
  Find<QToolButton>("SpRun")->click();
  // A new render clears the earlier cancel request.
  EXPECT_FALSE(form.Engine().CancelRequested);
  EXPECT_EQ(Status(2), "640x480 24 color bits image");
  EXPECT_EQ(Find<TDXPaintBox>("DXPaintBox1")->DIB().Width(), 640);
}

TEST_F(MainFormTest, DamagedMaskIsReportedAndTheWindowGoesOn) {
  TMainForm& form = OpenShown();
  form.Engine().Params.Randm = true;
  form.OpenMask(QString::fromStdString(mask_));
  ASSERT_EQ(Status(2), "640x480 24 color bits image");
  const TDIB before = form.Engine().OutputImage;
  const std::string bad = Path("bad.bmp");
  // The file starts with the BMP signature "BM" but holds no picture after it.
  std::ofstream(bad) << "BM this is not a picture";
  QString shown;
  WhenModal([&](QWidget* modal) {
    shown = qobject_cast<QMessageBox*>(modal)->text();
    Answer(modal, QMessageBox::Ok);
  });
  form.OpenMask(QString::fromStdString(bad));
  EXPECT_TRUE(shown.contains("bad.bmp")) << shown.toStdString();
  EXPECT_FALSE(form.Engine().RenderInProgress);
  EXPECT_TRUE(Enabled("Mask1"));
  // The last stereogram stays, as the window shows it: saved, blended and rendered again.
  EXPECT_EQ(form.Engine().OutputImage, before);
  EXPECT_FALSE(Find<TDXPaintBox>("DXPaintBox1")->DIB().Empty());
  EXPECT_EQ(Status(2), "640x480 24 color bits image");
  EXPECT_EQ(form.Engine().Params.MaskFileName, mask_);
  EXPECT_EQ(form.RecentMasks().Items().size(), 1u);
  // The kept picture can still be saved with filter index 1, as BMP.
  EXPECT_TRUE(form.SaveImage(QString::fromStdString(Path("kept.bmp")), 1));
}

TEST_F(MainFormTest, SizeBeyondMemoryIsRefusedAndTheLastStereogramStays) {
  TMainForm& form = OpenShown();
  form.Engine().Params.Randm = true;
  form.OpenMask(QString::fromStdString(mask_));
  TStereoParams& p = form.Engine().Params;
  p.CustomRez = true;
  // 2000000000 squared is 4e18 pixels, or 1.2e19 bytes at 3 bytes a pixel, which is beyond even a
  // signed 64-bit count.
  p.PWidth = 2000000000;
  p.PHeight = 2000000000;
  const TDIB before = form.Engine().OutputImage;
  bool told = false;
  WhenModal([&](QWidget* modal) {
    told = true;
    Answer(modal, QMessageBox::Ok);
  });
  // A message box is expected, and the handler answers it.
  Find<QAction>("Render1")->trigger();
  EXPECT_TRUE(told);
  EXPECT_EQ(form.Engine().OutputImage, before);
  EXPECT_FALSE(Find<TDXPaintBox>("DXPaintBox1")->DIB().Empty());
  EXPECT_EQ(Status(2), "640x480 24 color bits image");
  // Blending stays on because the old 24-bit picture remains.
  EXPECT_TRUE(Enabled("Blending1"));
}

TEST_F(MainFormTest, SaveWritesWhatTheNameSaysAndHoldsTheJpegLimit) {
  TMainForm& form = Open();
  TStereoParams& p = form.Engine().Params;
  struct Case {
    int width, height, filterIndex;
    const char* name;
    const char* file;  // what is written, or nullptr
    const char* magic;
  } cases[] = {
      {640, 480, 1, "plain.bmp", "plain.bmp", "BM"},
      {640, 480, 1, "named.jpg", "named.jpg", "\xFF\xD8"},  // the name decides, not the type
      {640, 480, 3, "named.JPEG", "named.JPEG", "\xFF\xD8"},
      {640, 480, 2, "photo.jpg", "photo.jpg", "\xFF\xD8"},
      {640, 480, 3, "lossless.png", "lossless.png", "\x89PNG"},
      {640, 480, 2, "typed", "typed.jpg", "\xFF\xD8"},  // no extension: the type's
      {640, 480, 3, "odd.gif", "odd.gif.png", "\x89PNG"},
      {1920, 1500, 2, "limit.jpg", "limit.jpg", "\xFF\xD8"},
      {1921, 1500, 2, "over.jpg", nullptr, ""},
      {1921, 1500, 1, "over2.jpg", nullptr, ""},  // a JPEG name is a JPEG, so the limit holds
      {1921, 1500, 1, "over.bmp", "over.bmp", "BM"},
  };
  // The filter indexes are 1 for BMP, 2 for JPEG and 3 for PNG. The rows show that a known
  // extension overrides the index, and that a name without a known extension gets the chosen
  // type's extension added. 1920x1500 is still saved as JPEG, while 1921 wide is refused.
  for (const Case& c : cases) {
    p.PWidth = c.width;
    p.PHeight = c.height;
    TDIB& out = form.Engine().OutputImage;
    // The picture is also resized to this case's size.
    out.SetSize(c.width, c.height, 24);
    // A refused save shows a message box, answered with OK.
    if (!c.file) WhenModal([](QWidget* modal) { Answer(modal, QMessageBox::Ok); });
    EXPECT_EQ(form.SaveImage(QString::fromStdString(Path(c.name)), c.filterIndex),
              c.file != nullptr)
        << c.name;
    if (!c.file) {
      EXPECT_FALSE(fs::exists(Path(c.name))) << c.name;
      continue;
    }
    std::ifstream in(Path(c.file), std::ios::binary);
    // The header is compared by the magic's length. strlen works here because none of the magics
    // contains a zero byte.
    std::string head(std::strlen(c.magic), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head, c.magic) << c.name;
  }
}

// Nothing to save, or a file that cannot be written: the user is told, nothing is left behind.
TEST_F(MainFormTest, SaveErrorsAreShownAndWriteNothing) {
  TMainForm& form = Open();
  form.Engine().OutputImage = TDIB();
  QString message;
  auto keep = [&](QWidget* modal) {
    message = qobject_cast<QMessageBox*>(modal)->text();
    Answer(modal, QMessageBox::Ok);
  };
  WhenModal(keep);
  // An empty picture is refused before any file is created.
  EXPECT_FALSE(form.SaveImage(QString::fromStdString(Path("empty.bmp")), kSaveBmp));
  EXPECT_EQ(message, "There is no image to save.");
  EXPECT_FALSE(fs::exists(Path("empty.bmp")));
  form.Engine().OutputImage.SetSize(32, 24, 24);
  // The folders in this path do not exist, so the write fails.
  const std::string unwritable = Path("no/such/folder/x.png");
  WhenModal(keep);
  EXPECT_FALSE(form.SaveImage(QString::fromStdString(unwritable), kSavePng));
  EXPECT_TRUE(message.contains("x.png")) << message.toStdString();
  EXPECT_FALSE(fs::exists(unwritable));
}

// Masks and textures open in their own folders, and "All available" lists every type read.
TEST_F(MainFormTest, OpenDialogsStartInTheirFoldersAndListEveryType) {
  Open();
  // The PNG mask shows that the listing includes more types than .bmp.
  fs::copy_file(std::string(DW_SOURCE_DIR) + "/assets/samples/text_mask.png",
                Path("Masks/text_mask.png"));
  for (const bool mask : {true, false}) {
    QString folder, firstFilter;
    QStringList shown;
    WhenModal(
        [&](QWidget* modal) {
          auto* dialog = qobject_cast<QFileDialog*>(modal);
          folder = dialog->directory().absolutePath();
          // This is the filter selected when the dialog opens.
          firstFilter = dialog->selectedNameFilter();
          // The file list fills in the background.
          const auto views = dialog->findChildren<QAbstractItemView*>("treeView");
          // The wait lasts up to 5 seconds, until a view has rows.
          QTest::qWaitFor(
              [&] {
                for (const auto* view : views)
                  if (view->model()->rowCount(view->rootIndex()) > 0) return true;
                return false;
              },
              5000);
          for (const auto* view : views)
            for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
              shown << view->model()->index(r, 0, view->rootIndex()).data().toString();
          // The dialog is rejected, so nothing is opened.
          dialog->reject();
        },
        "QFileDialog");
    Find<QAction>(mask ? "OpenMaskBitMap1" : "OpenPalleteBitMap1")->trigger();
    EXPECT_EQ(folder.toStdString(), Path(mask ? "Masks" : "Textures"));
    for (const char* type : {"*.dib", "*.bmp", "*.jpg", "*.jpeg", "*.gif", "*.png"})
      EXPECT_TRUE(firstFilter.startsWith("All available") && firstFilter.contains(type))
          << firstFilter.toStdString();
    if (mask) {
      EXPECT_TRUE(shown.contains("text_mask.png")) << shown.join(",").toStdString();
    }
  }
}

// Saved as JPEG once, the next save dialog offers the same name with the JPEG type.
TEST_F(MainFormTest, SaveDialogKeepsTheTypeWithTheName) {
  TMainForm& form = Open();
  form.Engine().OutputImage.SetSize(64, 48, 24);
  fs::create_directories(dir_ / "out");
  const QString target = QString::fromStdString(Path("out/saved1.jpg"));
  QString filterShown, nameShown;
  // Round 0 saves as JPEG by choosing the filter and the name. Round 1 only reads what the dialog
  // offers, then accepts it.
  for (int round = 0; round < 2; ++round) {
    WhenModal(
        [&, round](QWidget* modal) {
          auto* dialog = qobject_cast<QFileDialog*>(modal);
          if (round == 0) {
            dialog->selectNameFilter("JPEG files (*.jpg *.jpeg)");
            dialog->selectFile(target);
          } else {
            filterShown = dialog->selectedNameFilter();
            nameShown = dialog->selectedFiles().value(0);
          }
          // A queued accept runs after the handler returns, once the dialog's own event loop runs.
          QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        },
        "QFileDialog");
    // Round 1 accepts the same name again, and that file now exists.
    if (round == 1)  // the overwrite question
      WhenModal([](QWidget* modal) { Answer(modal, QMessageBox::Yes); });
    form.SaveAsClick();
  }
  EXPECT_EQ(filterShown, "JPEG files (*.jpg *.jpeg)");
  EXPECT_TRUE(nameShown.endsWith("saved1.jpg")) << nameShown.toStdString();
  // Index 2 is the JPEG type.
  EXPECT_EQ(form.SaveFilterIndex(), 2);
  std::ifstream in(target.toStdString(), std::ios::binary);
  std::string head(2, '\0');
  in.read(head.data(), 2);
  EXPECT_EQ(head, "\xFF\xD8");
}

TEST_F(MainFormTest, SaveDialogSetsTheFolderOnlyWhenSomethingIsSaved) {
  TMainForm& form = Open();
  fs::create_directories(dir_ / "out");
  const std::string target = Path("out/picture.jpg");
  auto choose = [&](const char* filter) {
    WhenModal(
        [=](QWidget* modal) {
          auto* dialog = qobject_cast<QFileDialog*>(modal);
          EXPECT_EQ(dialog->windowTitle(), "Save image as");
          dialog->selectNameFilter(filter);
          dialog->selectFile(QString::fromStdString(target));
          QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        },
        "QFileDialog");
  };
  // Too large for JPEG: the message, nothing written, the folder stays.
  form.Engine().Params.PWidth = 1921;
  form.Engine().Params.PHeight = 1500;
  choose("JPEG files (*.jpg *.jpeg)");
  QString message;
  WhenModal([&](QWidget* modal) {
    message = qobject_cast<QMessageBox*>(modal)->text();
    Answer(modal, QMessageBox::Ok);
  });
  // Only the parameters were changed, yet their size alone brings the refusal.
  form.SaveAsClick();
  EXPECT_TRUE(message.startsWith("Selected image size is too large")) << message.toStdString();
  EXPECT_FALSE(fs::exists(target));
  // A refused save leaves SaveDir empty.
  EXPECT_EQ(form.WindowOptions().SaveDir, "");
  // A normal size is saved and the folder remembered.
  form.Engine().Params.PWidth = 640;
  form.Engine().Params.PHeight = 480;
  form.Engine().OutputImage.SetSize(640, 480, 24);
  choose("JPEG files (*.jpg *.jpeg)");
  form.SaveAsClick();
  EXPECT_TRUE(fs::exists(target));
  EXPECT_EQ(form.WindowOptions().SaveDir, (dir_ / "out").string());
}

TEST_F(MainFormTest, CloseDuringRenderAsksAndYesSavesNothing) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    // The settings file is removed each round, so the final check sees only what this round wrote.
    fs::remove(Cfg());
    TMainForm& form = OpenForLongRender(1500);
    bool ended = false;
    // EndApplication is replaced, so answering Yes only records the call and does not end the test
    // program.
    form.EndApplication = [&] { ended = true; };
    QString question;
    bool asked = false;
    QObject::connect(Find<QProgressBar>("ProgressBar"), &QProgressBar::valueChanged,
                     [&](int value) {
                       // Once the render reaches 30 percent, the handler sets up the answer and
                       // calls close, which asks its question while the render is still running.
                       if (value < 30 || asked) return;
                       asked = true;
                       WhenModal([&](QWidget* modal) {
                         question = qobject_cast<QMessageBox*>(modal)->text();
                         Answer(modal, yes ? QMessageBox::Yes : QMessageBox::No);
                       });
                       form.close();
                     });
    form.SpRunClick();
    EXPECT_TRUE(asked);
    EXPECT_EQ(question, "Rendering is in progress.\nTerminate process and exit?");
    EXPECT_EQ(form.Engine().CancelRequested, yes);
    EXPECT_EQ(ended, yes);
    // With No the render finishes and reports its 1500x1500 picture.
    EXPECT_EQ(Status(2), yes ? "Rendering was canceled by user" : "1500x1500 24 color bits image");
    EXPECT_FALSE(fs::exists(Cfg())) << "no settings written during the render";
    EXPECT_TRUE(form.isVisible()) << "the window stays until the event loop ends";
    form_.reset();
    // Destroying the window still writes no Options section in either round.
    EXPECT_FALSE(TIniFile(Cfg()).SectionExists("Options"));
  }
}

TEST_F(MainFormTest, FullScreenEnterAndLeaveRestoreTheWindow) {
  struct Case {
    bool directX;
    int width, height;
    QSize frame;
  } cases[] = {{true, 640, 480, {640, 480}},
               {true, 801, 600, {1024, 768}},
               {true, 1600, 1200, {1024, 768}},
               {false, 640, 480, {}}};
  // With UseDirectXmode the picture gets a mode frame: 640x480 keeps 640x480, while 801x600 and
  // 1600x1200 both get 1024x768. Without it there is no frame.
  TMainForm& form = OpenShown();
  for (const Case& c : cases) {
    const std::string at = std::to_string(c.width) + "x" + std::to_string(c.height);
    form.setGeometry(60, 50, 700, 560);
    // The wait lets the requested size take effect before the bounds are recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.geometry().size() == QSize(700, 560); }, 5000));
    const QRect before = form.geometry();
    Find<QAction>("UseDirectXmode")->setChecked(c.directX);
    form.Engine().OutputImage.SetSize(c.width, c.height, 24);
    // Alt+Return enters full screen.
    QTest::keyClick(&form, Qt::Key_Return, Qt::AltModifier);
    ASSERT_TRUE(form.IsFullScreen()) << at;
    EXPECT_TRUE(form.menuBar()->isHidden()) << at;
    EXPECT_TRUE(form.statusBar()->isHidden()) << at;
    EXPECT_TRUE(Find<QToolBar>("ToolBar")->isHidden()) << at;
    EXPECT_EQ(Find<TDXPaintBox>("DXPaintBox1")->Frame(), c.frame) << at;
    EXPECT_EQ(Find<TDXPaintBox>("DXPaintBox1")->palette().color(QPalette::Window), Qt::black);
    // SavedBounds holds the windowed geometry from before full screen.
    EXPECT_EQ(form.SavedBounds(), before) << at;
    // The shortcuts of the hidden menus still work.
    EXPECT_TRUE(Enabled("Render1"));
    QTest::keyClick(&form, Qt::Key_Escape);
    ASSERT_FALSE(form.IsFullScreen()) << at;
    // The old geometry may be restored only later, so the test waits for it.
    QTest::qWaitFor([&] { return form.geometry() == before; }, 5000);
    EXPECT_EQ(form.geometry(), before) << at;
    EXPECT_FALSE(form.menuBar()->isHidden()) << at;
    EXPECT_FALSE(form.statusBar()->isHidden()) << at;
    EXPECT_FALSE(Find<QToolBar>("ToolBar")->isHidden()) << at;
    EXPECT_FALSE(Find<TDXPaintBox>("DXPaintBox1")->Frame().isValid()) << at;
  }
  // Alt+Enter twice goes and comes back too.
  QTest::keyClick(&form, Qt::Key_Return, Qt::AltModifier);
  EXPECT_TRUE(form.IsFullScreen());
  QTest::keyClick(&form, Qt::Key_Return, Qt::AltModifier);
  EXPECT_FALSE(form.IsFullScreen());
}

// The mode frame fills the screen as a monitor shows a lower mode: magnified, never smoothed.
TEST_F(MainFormTest, DirectXFullScreenMagnifiesTheModeFrameSharply) {
  TMainForm& form = OpenShown();
  Find<QAction>("UseDirectXmode")->setChecked(true);
  TDIB& out = form.Engine().OutputImage;
  out.SetSize(640, 480, 24);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) std::memset(out.ScanLine(y) + 3 * x, (x + y) % 2 ? 255 : 0, 3);
  // ShowPreview hands the picture to the preview box before full screen is entered.
  form.ShowPreview();
  QTest::keyClick(&form, Qt::Key_Return, Qt::AltModifier);
  ASSERT_TRUE(form.IsFullScreen());
  auto* box = Find<TDXPaintBox>("DXPaintBox1");
  QTest::qWaitFor(
      [&] { return box->FrameRect() == MagnifiedFrame(QSize(640, 480), box->size()); }, 5000);
  const QRect frame = box->FrameRect();
  EXPECT_EQ(frame, MagnifiedFrame(QSize(640, 480), box->size()));
  // One side of the frame fills the box, so the picture's proportions are kept.
  EXPECT_TRUE(frame.width() == box->width() || frame.height() == box->height());
  EXPECT_EQ(box->PictureRect(), frame);  // 640 x 480 fills its own mode
  const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int grey = 0;
  // Every fifth column of every seventh row is sampled. Any colour other than pure black or white
  // would be a mix of neighbouring pixels from smoothing.
  for (int y = frame.top(); y <= frame.bottom(); y += 7)
    for (int x = frame.left(); x <= frame.right(); x += 5) {
      const QRgb c = shown.pixel(x, y);
      if (c != qRgb(0, 0, 0) && c != qRgb(255, 255, 255)) ++grey;
    }
  EXPECT_EQ(grey, 0);
  QTest::keyClick(&form, Qt::Key_Escape);
}

TEST_F(MainFormTest, FullScreenShortcutReadsAltEnterAndTheWindowHasItsIcon) {
  TMainForm& form = Open();
  const QIcon icon = form.windowIcon();
  ASSERT_FALSE(icon.isNull());
  const QImage big = icon.pixmap(64, 64).toImage();
  EXPECT_EQ(big.size(), QSize(64, 64));
  // A centre that differs from the corner shows that the icon is not a flat square.
  EXPECT_NE(big.pixel(32, 32), big.pixel(0, 0)) << "the icon has a picture";
  // PortableText gives the key names in English whatever the language.
  EXPECT_EQ(Find<QAction>("FullScreen1")->shortcut().toString(QKeySequence::PortableText),
            "Alt+Enter");
}

TEST_F(MainFormTest, CloseInFullScreenStoresTheWindowedPlacement) {
  {
    TMainForm& form = OpenShown();
    const QRect before = form.geometry();
    form.FullScreen1Click();
    ASSERT_TRUE(form.IsFullScreen());
    EXPECT_TRUE(form.close());
    const TIniFile saved(Cfg());
    // NormPos stores left, top, right+1 and bottom+1. QRect's right() is left+width-1, so 60,50 at
    // 700x560 is stored as 60,50,760,610.
    const std::string expected =
        std::to_string(before.left()) + "," + std::to_string(before.top()) + "," +
        std::to_string(before.right() + 1) + "," + std::to_string(before.bottom() + 1);
    EXPECT_EQ(saved.ReadString("window", "NormPos", ""), expected);
  }
  TMainForm& form = Open();
  form.WizardOnFirstActivation = false;
  // On the new window, ShowAtPlacement brings back the windowed geometry, not full screen.
  form.ShowAtPlacement();
  EXPECT_EQ(form.geometry(), QRect(60, 50, 700, 560));
}

TEST_F(MainFormTest, AltEnterDoesNothingDuringARenderAndEscStopsIt) {
  TMainForm& form = OpenForLongRender(1500);
  bool fullDuringRender = true;
  bool done = false;
  QObject::connect(Find<QProgressBar>("ProgressBar"), &QProgressBar::valueChanged, [&](int value) {
    if (value < 20 || done) return;
    done = true;
    QTest::keyClick(&form, Qt::Key_Return, Qt::AltModifier);
    // The state is read right after Alt+Enter, before Esc stops the render.
    fullDuringRender = form.IsFullScreen();
    QTest::keyClick(&form, Qt::Key_Escape);
  });
  form.SpRunClick();
  EXPECT_FALSE(fullDuringRender);
  EXPECT_EQ(Status(2), "Rendering was canceled by user");
}

TEST_F(MainFormTest, CtrlPReachesPrintOnlyAndNothingWhenPrintIsDisabled) {
  TMainForm& form = OpenShown();
  QString shown;
  WhenModal(
      [&](QWidget* modal) {
        shown = modal->windowTitle();
        qobject_cast<QDialog*>(modal)->reject();
      },
      "TPrintForm");
  // Ctrl+P opens the print dialog. BitmapSequencer1 only shows "Ctrl+P" in its text and holds no
  // shortcut, so the key reaches Print alone.
  QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(shown, "Print");
  EXPECT_TRUE(Find<QAction>("BitmapSequencer1")->shortcut().isEmpty());
  EXPECT_TRUE(Find<QAction>("BitmapSequencer1")->text().endsWith("\tCtrl+P"));

  form.LockCommands(true);
  // A dialog that opens despite the lock is noted and closed, so a broken lock fails the test
  // instead of waiting in its dialog. The keys act at once: any dialog is open within keyClick.
  bool anyModal = false;
  QTimer closer;
  // The timer polls every 10 ms for a modal window that should not have opened.
  closer.setInterval(10);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      anyModal = true;
      modal->close();
    }
  });
  closer.start();
  QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier);
  // Ctrl+T is tried as well under the lock.
  QTest::keyClick(&form, Qt::Key_T, Qt::ControlModifier);
  closer.stop();
  EXPECT_FALSE(anyModal);
  form.LockCommands(false);
}

TEST_F(MainFormTest, ViewChecksShowAndHideTheBarsAndHints) {
  TMainForm& form = OpenShown();
  auto* bar = Find<QToolBar>("ToolBar");
  auto* run = Find<QToolButton>("SpRun");
  // Hints are on at a first start, so the button shows its tooltip.
  EXPECT_EQ(run->toolTip(), "Render");
  Find<QAction>("ToolBar1")->trigger();
  EXPECT_TRUE(bar->isHidden());
  Find<QAction>("StatusBar1")->trigger();
  EXPECT_TRUE(form.statusBar()->isHidden());
  Find<QAction>("Showhints1")->trigger();
  // With hints off the tooltip is empty.
  EXPECT_EQ(run->toolTip(), "");
  Find<QAction>("ToolBar1")->trigger();
  Find<QAction>("StatusBar1")->trigger();
  EXPECT_FALSE(bar->isHidden());
  EXPECT_FALSE(form.statusBar()->isHidden());
  // The progress bar covers panel 1 exactly, also after the window changed its size.
  for (const QSize size : {QSize(800, 600), QSize(1200, 700)}) {
    form.resize(size);
    QTest::qWaitFor(
        [&] {
          return Find<QProgressBar>("ProgressBar")->geometry() ==
                 Find<QLabel>("StatusPanel1")->geometry();
        },
        5000);
    EXPECT_EQ(Find<QProgressBar>("ProgressBar")->geometry(),
              Find<QLabel>("StatusPanel1")->geometry());
    // Panel 1 stays 150 wide at both window sizes.
    EXPECT_EQ(Find<QLabel>("StatusPanel1")->width(), 150);
  }
}

// Hostile placement keys never reach the window's arithmetic (the sanitizer build runs this):
// bounds that break the rule or miss every screen give the first start's maximised window.
TEST_F(MainFormTest, HostileWindowKeysGiveAWindowOnTheScreen) {
  const struct {
    const char* what;
    const char* normPos;
    QRect kept;  // null: maximised as at the first start
  } cases[] = {
      {"sound bounds", "60,50,760,610", QRect(60, 50, 700, 560)},
      {"int limits", "2147483647,2147483647,-2147483648,-2147483648", QRect()},
      {"width past int", "-2147483648,0,2147483647,600", QRect()},
      {"beyond any screen", "-100000,0,100000,600", QRect()},
      {"off every screen", "50000,50000,50700,50560", QRect()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteCfg(std::string("[window]\nShowCmd=1\nNormPos=") + c.normPos + "\n");
    TMainForm& form = Open();
    form.WizardOnFirstActivation = false;
    form.ShowAtPlacement();
    // The window is maximised exactly when the stored bounds were rejected.
    EXPECT_EQ(form.isMaximized(), c.kept.isNull());
    if (!c.kept.isNull()) EXPECT_EQ(form.geometry(), c.kept);
    // In every case, some part of the window lies on its screen's available area.
    EXPECT_TRUE(form.screen()->availableGeometry().intersects(form.geometry()));
    // The window is destroyed so the next case starts from its own settings.
    form_.reset();
  }
}

}  // namespace
