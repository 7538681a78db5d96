// Screenshots of Dotweave for its help: the main window with a stereogram of the samples, and the
// dialogs a user meets first. dotweave_shots SAMPLES_DIR PROGRAM_DIR OUT_DIR
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>

#include "dotweave/main_form.h"
#include "packaging/screenshots/shots.h"
#include "shared/ui/preview_box.h"

// Opens the samples in the main window, waits for a stereogram image, then grabs the window and
// five dialogs in turn. Each result is combined as `step && ok`, so every shot is attempted even
// after a failure. The exit code is 0 only when all succeeded.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // A wrong argument count exits with 2, which keeps it apart from 1 for failed shots.
  if (argc != 4) {
    std::fprintf(stderr, "usage: dotweave_shots SAMPLES_DIR PROGRAM_DIR OUT_DIR\n");
    return 2;
  }
  const QString samples = QString::fromLocal8Bit(argv[1]);
  const QDir out(QString::fromLocal8Bit(argv[3]));
  TMainForm form(QString::fromLocal8Bit(argv[2]));
  form.WizardOnFirstActivation = false;
  form.resize(800, 560);
  form.show();
  form.OpenTexture(samples + "/waves_texture.bmp");
  form.OpenMask(samples + "/sphere_ring.bmp");
  // The render's arrival starts ok, so a missing stereogram fails the run while the dialogs are
  // still captured.
  bool ok = shots::Settle([&] { return !form.Engine().OutputImage.Empty(); });
  ok = shots::Save(form, out.filePath("main_window.png")) && ok;
  ok = shots::SaveModal([&] { form.Options1Click(); }, out.filePath("options_dialog.png")) && ok;
  ok = shots::SaveModal([&] { form.Stereogramwizard1Click(); }, out.filePath("wizard.png")) && ok;
  ok = shots::SaveModal([&] { form.BitmapSequencer1Click(); }, out.filePath("animation_dialog.png")) &&
       ok;
  ok = shots::SaveModal([&] { form.Print1Click(); }, out.filePath("print_dialog.png")) && ok;
  ok = shots::SaveModal(
           [&] { form.NewTextMaskClick(); }, out.filePath("text_mask_dialog.png"),
           [](QWidget* dialog) {
             // Types text and waits up to about 10 s for the preview image so the grab shows a
             // rendered preview; that wait's result is not counted.
             dialog->findChild<QPlainTextEdit*>("TextEdit")->setPlainText("3D");
             shots::Settle([dialog] {
               return !dialog->findChild<TDXPaintBox*>("StereoPreview")->DIB().Empty();
             });
           }) &&
       ok;
  return ok ? 0 : 1;
}
