// The window takes every model file the readers take: the open dialog lists them, and the drop,
// the recent list and the command line load an OBJ file as they load a 3DS file.
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <fstream>
#include <functional>

#include "main_form_fixture.h"

namespace {

using ModelFormatsTest = MaskwrightWindowTest;

const char kLObj[] =
    "v 0 0 0\nv 1 0 0\nv 1 3 0\nv 0 3 0\nv 1 0 1\nv 3 0 1\nv 3 1 1\nv 1 1 1\n"
    "f 1 2 3 4\nf 5 6 7 8\n";

TEST_F(ModelFormatsTest, OpenDialogListsEveryModelFileThen3dsOnItsOwn) {
  TMainForm& form = OpenShown();
  QStringList filters;
  ActOnModal("QFileDialog", [&filters](QWidget* dialog) {
    filters = static_cast<QFileDialog*>(dialog)->nameFilters();
    static_cast<QFileDialog*>(dialog)->reject();
  });
  form.DXDrawClick();
  ASSERT_GE(filters.size(), 3);
  EXPECT_TRUE(filters[0].startsWith(QStringLiteral("3D models (*.3ds *.")))
      << filters[0].toStdString();
  const QStringList patterns =
      filters[0].mid(filters[0].indexOf(QLatin1Char('(')) + 1).chopped(1).split(QLatin1Char(' '));
  for (const char* pattern : {"*.obj", "*.stl", "*.ply", "*.gltf", "*.glb", "*.fbx", "*.dae"})
    EXPECT_TRUE(patterns.contains(QString::fromLatin1(pattern))) << pattern;
  EXPECT_EQ(filters[1], QStringLiteral("3D Studio (*.3ds)"));
  EXPECT_EQ(filters.last(), QStringLiteral("All files (*)"));
}

TEST_F(ModelFormatsTest, DropRecentListAndCommandLineLoadAnObjModel) {
  std::ofstream(Path("l.obj")) << kLObj;
  const std::function<void(TMainForm&, const QString&)> ways[] = {
      [](TMainForm& form, const QString& path) { form.DropFile(path); },
      [](TMainForm& form, const QString& path) { form.MRUClick(path); },
      [](TMainForm& form, const QString& path) { form.OpenCommandLine(path.toStdString()); },
      [](TMainForm& form, const QString& path) { form.OpenModel(path); },
  };
  for (const auto& open : ways) {
    TMainForm& form = OpenShown();
    open(form, Model("l.obj"));
    EXPECT_TRUE(form.Core().ModelLoaded);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Depthsmith 1.55 : l.obj"));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("StatusPanel0"))->text(),
              QStringLiteral("4 faces imported"));
    form.TestButtonClick();
    EXPECT_FALSE(form.Core().Mask.Empty());
  }
}

// Assimp cannot hand over part of a model: Esc ends the read, says so in one line, and the
// window is ready for the next file.
TEST_F(ModelFormatsTest, EscDuringAnObjReadCancelsItAndTheWindowStaysUsable) {
  std::ofstream(Path("l.obj")) << kLObj;
  TMainForm& form = OpenShown();
  QString message;
  ActOnModal("QMessageBox", [&message](QWidget* box) {
    message = static_cast<QMessageBox*>(box)->text();
    static_cast<QMessageBox*>(box)->accept();
  });
  QTimer::singleShot(0, &form, [this] { Find<QAction>("Stop1")->trigger(); });
  form.OpenModel(Model("l.obj"));
  EXPECT_EQ(message, Model("l.obj") + QStringLiteral(": Reading cancelled"));
  EXPECT_FALSE(form.Core().ModelLoaded);
  EXPECT_FALSE(form.Core().CancelRequested);
  EXPECT_FALSE(form.Busy());
  EXPECT_TRUE(Find<QAction>("Open1")->isEnabled());
  form.DropFile(Model("l.obj"));
  EXPECT_TRUE(form.Core().ModelLoaded);
}

}  // namespace
