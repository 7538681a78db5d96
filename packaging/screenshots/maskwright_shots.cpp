// Screenshots of Maskwright for its help: the main window with a sample model, its menus, tool bar
// and controls, the animation settings with their compression dialog, the options and the about
// box. maskwright_shots SAMPLES_DIR PROGRAM_DIR OUT_DIR
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QToolBar>

#include "maskwright/main_form.h"
#include "packaging/screenshots/shots.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: maskwright_shots SAMPLES_DIR PROGRAM_DIR OUT_DIR\n");
    return 2;
  }
  const QString samples = QString::fromLocal8Bit(argv[1]);
  const QDir out(QString::fromLocal8Bit(argv[3]));
  TMainForm form(QString::fromLocal8Bit(argv[2]));
  form.resize(900, 600);
  form.show();
  shots::Settle([&] { return form.ViewReady(); });
  form.OpenModel(samples + "/torus.3ds");
  bool ok = shots::Settle([&] { return !form.Busy(); });
  form.TestButtonClick();  // the mask beside the view
  ok = shots::Settle([&] { return !form.Busy(); }) && ok;
  ok = shots::Save(form, out.filePath("maskwright_window.png")) && ok;
  ok = shots::SaveModal([&] { form.ExportBMPSequence1Click(); },
                        out.filePath("export_dialog.png")) &&
       ok;
  ok = shots::SaveModal([&] { form.OpsButtonClick(); }, out.filePath("maskwright_options.png")) &&
       ok;
  // Each menu as it drops down from the menu bar.
  for (const char* name : {"File1", "View1", "Help1"}) {
    auto* menu = form.findChild<QMenu*>(QString::fromLatin1(name));
    if (!menu) return 1;
    menu->popup(form.mapToGlobal(QPoint(0, 0)));
    shots::Settle([menu] { return menu->isVisible(); });
    ok = shots::Save(*menu, out.filePath(QStringLiteral("mw_menu_%1.png").arg(name))) && ok;
    menu->hide();
  }
  if (auto* bar = form.findChild<QToolBar*>())
    ok = shots::Save(*bar, out.filePath("mw_toolbar.png")) && ok;
  if (auto* panel = form.findChild<QWidget*>(QStringLiteral("ControlPanel")))
    ok = shots::Save(*panel, out.filePath("mw_controls.png")) && ok;
  // The compression dialog, opened from the animation settings in AVI mode.
  ok = shots::SaveModal([&] { form.ExportBMPSequence1Click(); }, out.filePath("mw_unused.png"),
                        [&](QWidget* seq) {
                          auto* avi = seq->findChild<QAbstractButton*>(QStringLiteral("AviRadio"));
                          auto* compress =
                              seq->findChild<QAbstractButton*>(QStringLiteral("CompressButton"));
                          if (avi) avi->click();
                          if (compress)
                            ok = shots::SaveModal([compress] { compress->click(); },
                                                  out.filePath("mw_compression.png")) &&
                                 ok;
                        }) &&
       ok;
  QFile::remove(out.filePath("mw_unused.png"));
  if (auto* about = form.findChild<QAction*>(QStringLiteral("About1")))
    ok = shots::SaveModal([about] { about->trigger(); }, out.filePath("mw_about.png")) && ok;
  return ok ? 0 : 1;
}
