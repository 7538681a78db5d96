// Dotweave: the stereogram generator's window; "Dotweave MASK" opens and renders a depth mask.
#include <QApplication>
#include <QStringList>
#include <QTimer>

#include "dotweave/main_form.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Dotweave"));
  TMainForm form(QCoreApplication::applicationDirPath());
  form.ShowAtPlacement();
  // "Dotweave MASK": the user came for this mask, not for the wizard; it opens once the window
  // is up, so the preview has its size.
  const QStringList args = QApplication::arguments();
  if (args.size() > 1) {
    form.WizardOnFirstActivation = false;
    QTimer::singleShot(0, &form, [&form, mask = args[1]] { form.OpenStartupMask(mask); });
  }
  return QApplication::exec();
}
