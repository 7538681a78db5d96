// Screenshots of Maskwright for its help: the main window with a sample model, and the animation
// settings. maskwright_shots SAMPLES_DIR PROGRAM_DIR OUT_DIR
#include <QApplication>
#include <QDir>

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
  ok = shots::SaveModal([&] { form.ExportBMPSequence1Click(); }, out.filePath("export_dialog.png")) &&
       ok;
  ok = shots::SaveModal([&] { form.OpsButtonClick(); }, out.filePath("maskwright_options.png")) && ok;
  return ok ? 0 : 1;
}
